// The program as a user starts it: the window comes up, and a termination signal closes it the
// way the close box does, so the settings are written, and keeps unsaved changes for the next
// start. Without its window beside it, the program says so instead of failing silently.

#include "workspace/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <csignal>

namespace {

// The window, started in the folder with its own settings and data folders.
void StartWindow(QProcess& program, const QTemporaryDir& folder, const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("APPDATA"), folder.filePath(QStringLiteral("appdata")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("VARNOQUE_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9"));
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(folder.path());
  program.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), arguments);
  ASSERT_TRUE(program.waitForStarted());
}

// Sends SIGTERM; the milliseconds until the program has ended.
qint64 Terminate(QProcess& program) {
  QElapsedTimer clock;
  clock.start();
  ::kill(pid_t(program.processId()), SIGTERM);
  EXPECT_TRUE(program.waitForFinished(10000));
  return clock.elapsed();
}

// Runs with the program's name and the folder's data folder, as the window does there.
template <class Action>
void AsTheProgram(const QTemporaryDir& folder, Action action) {
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  const QString name = QCoreApplication::applicationName();
  qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
  QCoreApplication::setApplicationName(QStringLiteral("Varnoque"));
  action();
  QCoreApplication::setApplicationName(name);
  qputenv("XDG_DATA_HOME", dataHome);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A comparison's summary box is open (nobody closes it): a termination signal ends the program
// all the same, within 2 s.
TEST(ProgramEndTest, ATerminationSignalEndsTheProgramWhileABoxIsOpen) {
  QTemporaryDir folder;
  WriteFile(folder.filePath(QStringLiteral("left.txt")), "a\n");
  WriteFile(folder.filePath(QStringLiteral("right.txt")), "b\n");
  QProcess program;
  StartWindow(program, folder, {QStringLiteral("left.txt"), QStringLiteral("right.txt")});
  QThread::msleep(1500);
  ASSERT_EQ(program.state(), QProcess::Running);
  EXPECT_LT(Terminate(program), 2000);
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

// Unsaved changes that an earlier run kept are offered at the start; a termination signal while
// that question is open ends the program within 2 s, and the changes stay for the next start.
TEST(ProgramEndTest, KeptChangesOutliveATerminationSignalWhileTheyAreOffered) {
  QTemporaryDir folder;
  const QString left = folder.filePath(QStringLiteral("left.txt"));
  WriteFile(left, "one\r\ntwo\n");
  WriteFile(folder.filePath(QStringLiteral("right.txt")), "one\n");
  AsTheProgram(folder, [&] {
    TTextComparison workspace;
    TRecoveryKeeper keeper(workspace);
    workspace.CompareTextFiles(left, folder.filePath(QStringLiteral("right.txt")));
    workspace.CommitLineEdit(sdLeft, 1, QStringLiteral("zwei"));
    keeper.WriteNow();
  });
  QProcess program;
  StartWindow(program, folder, {});
  QThread::msleep(1500);
  ASSERT_EQ(program.state(), QProcess::Running);
  EXPECT_LT(Terminate(program), 2000);
  EXPECT_EQ(program.exitCode(), 0);
  AsTheProgram(folder, [] {
    const QList<TRecoveryFile> kept = OrphanedRecoveryFiles();
    ASSERT_EQ(kept.size(), 1) << "an unanswered offer keeps the file";
    EXPECT_TRUE(kept[0].Sides[sdLeft].State.Unsaved);
    EXPECT_EQ(kept[0].Sides[sdLeft].State.Text.Texts(), QStringList({"one", "zwei"}));
  });
}

class ProgramTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramTest, ATerminationSignalClosesTheWindowAndKeepsTheSettings) {
  QTemporaryDir folder;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("APPDATA"), folder.path());
  // Nothing answers there: the version check fails at once and shows nothing.
  environment.insert(QStringLiteral("VARNOQUE_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), {});
  ASSERT_TRUE(program.waitForStarted());
  const QString settings = folder.filePath(QStringLiteral("Varnoque/settings.dt"));
  // The settings folder is made while the window is created.
  for (int waited = 0; waited < 100 && !QDir(folder.filePath(QStringLiteral("Varnoque"))).exists(); ++waited)
    QThread::msleep(100);
  QThread::msleep(300);
  ASSERT_FALSE(QFile::exists(settings));
  ::kill(pid_t(program.processId()), GetParam());
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(settings));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(ProgramWithoutWindowTest, NamesTheMissingWindowAndFails) {
  QTemporaryDir folder;
  const QString copy = folder.filePath(QStringLiteral("varnoque"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), copy));
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QProcess program;
  program.start(copy, {});
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(program.readAllStandardError().contains(QDir(folder.path()).filePath("varnoque-window").toLocal8Bit()));
}

}  // namespace
