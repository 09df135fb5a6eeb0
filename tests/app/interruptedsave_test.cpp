// An in-place save (here the headless merge's --output, a file with two hard links) that the
// program is ended during: SIGTERM lets it finish, so the file is the new one; kill -9 leaves a
// journal that the next start finds, and its offer puts the old content back (Restore) or leaves
// the file as it is (Discard). The program's writer is held between its pieces by a FIFO, so the
// signal comes at a chosen moment of the write.

#include "support/testenv.h"
#include "support/windowfixture.h"
#include "text/filewriter.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque");
constexpr int kPieces = 12;  // of 64 KB each, about

QByteArray Numbered(const char* word, int lines) {
  QByteArray text;
  for (int i = 0; i < lines; ++i) text += word + QByteArray::number(i) + " of a long enough line of text\n";
  return text;
}

struct TInterruptCase {
  const char* Name;
  int Signal;
  int Piece;  // the piece written next when the signal comes
  TRestoreChoice Answer;
};

void PrintTo(const TInterruptCase& c, std::ostream* os) { *os << c.Name; }

class InterruptedSaveTest : public WindowTest, public ::testing::WithParamInterface<TInterruptCase> {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The program and this test share the data folder, where the safe copies and journals are.
    FName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Varnoque"));
  }
  void TearDown() override {
    QCoreApplication::setApplicationName(FName);
    WindowTest::TearDown();
  }

  // Reads the program's standard error until it announces the piece.
  void WaitForPiece(QProcess& process, int piece) {
    const QByteArray line = "in-place piece " + QByteArray::number(piece) + '\n';
    while (!FErr.contains(line)) {
      ASSERT_TRUE(process.waitForReadyRead(30000)) << FErr.toStdString();
      FErr += process.readAllStandardError();
    }
  }

  QString FName;
  QByteArray FErr;
};

TEST_P(InterruptedSaveTest, TheFileIsTheOldOrTheNewOneAndTheNextStartOffersTheRepair) {
  const TInterruptCase& c = GetParam();
  const QString local = Write(QStringLiteral("local"), Numbered("line ", 20000));
  const QString base = local;
  const QString remote = Write(QStringLiteral("remote"), Numbered("changed ", 20000));
  const QByteArray old = Numbered("old ", 15000);
  const QString output = Write(QStringLiteral("merged"), old);
  ASSERT_EQ(::link(QFile::encodeName(output).constData(), QFile::encodeName(Path(QStringLiteral("link"))).constData()), 0);
  const QString gate = Path(QStringLiteral("gate"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
  QProcess reference;
  reference.start(kProgram, {QStringLiteral("--compare"), QStringLiteral("--merge"), local, base, remote});
  ASSERT_TRUE(reference.waitForFinished(60000));
  const QByteArray merged = reference.readAllStandardOutput();
  ASSERT_GT(merged.size(), (kPieces - 1) * 64 * 1024);

  QProcess save;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), testenv::DataHome());
  environment.insert(QStringLiteral("VARNOQUE_TEST_WRITE_GATE"), gate);
  save.setProcessEnvironment(environment);
  save.setReadChannel(QProcess::StandardError);
  save.start(kProgram, {QStringLiteral("--compare"), QStringLiteral("--merge"), local, base, remote,
                        QStringLiteral("--output"), output});
  ASSERT_NO_FATAL_FAILURE(WaitForPiece(save, 0));
  const int pass = ::open(QFile::encodeName(gate).constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(pass, 0);
  for (int piece = 1; piece <= c.Piece; ++piece) {
    ASSERT_EQ(::write(pass, "x", 1), 1);
    ASSERT_NO_FATAL_FAILURE(WaitForPiece(save, piece));
  }
  ASSERT_EQ(::kill(pid_t(save.processId()), c.Signal), 0);
  if (c.Signal != SIGKILL) {
    // The rest of the write goes through; only then does the signal end the program.
    const QByteArray rest(kPieces * 2, 'x');
    ASSERT_EQ(::write(pass, rest.constData(), size_t(rest.size())), rest.size());
  }
  ASSERT_TRUE(save.waitForFinished(60000));
  ::close(pass);
  EXPECT_EQ(save.exitStatus(), QProcess::CrashExit) << "ended by the signal";

  const QList<TInterruptedSave> interrupted = InterruptedSaves();
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(output).constData(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2u) << "the file stayed the one file of both names";
  if (c.Signal != SIGKILL) {
    EXPECT_EQ(Read(output), merged);
    EXPECT_TRUE(interrupted.isEmpty());
    return;
  }
  const QByteArray left = Read(output);
  if (c.Piece > 0) {
    EXPECT_TRUE(left != old && left != merged) << "the write was cut off midway";
  }
  ASSERT_EQ(interrupted.size(), 1);
  EXPECT_EQ(interrupted[0].Target, output);

  // The next start.
  Ui.RestoreChoices.enqueue(c.Answer);
  Window->RunCommand([this] { Window->OfferInterruptedSaves(); });
  ASSERT_EQ(Ui.RestoreQuestions.size(), 1);
  EXPECT_TRUE(Ui.RestoreQuestions[0].contains(output)) << Ui.RestoreQuestions[0].toStdString();
  EXPECT_TRUE(Ui.Messages.isEmpty()) << Ui.MessageTexts().join(" | ").toStdString();
  EXPECT_EQ(Read(output), c.Answer == rcRestore ? old : left);
  EXPECT_EQ(Read(Path(QStringLiteral("link"))), Read(output));
  EXPECT_TRUE(InterruptedSaves().isEmpty());
  EXPECT_FALSE(QFile::exists(interrupted[0].SafeCopy));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, InterruptedSaveTest,
    ::testing::Values(TInterruptCase{"KilledBeforeTheFirstPiece", SIGKILL, 0, rcRestore},
                      TInterruptCase{"KilledHalfway", SIGKILL, kPieces / 2, rcRestore},
                      TInterruptCase{"KilledAtTheLastPiece", SIGKILL, kPieces - 1, rcRestore},
                      TInterruptCase{"KilledHalfwayAndLeftAsItIs", SIGKILL, kPieces / 2, rcDiscard},
                      TInterruptCase{"TerminatedBeforeTheFirstPiece", SIGTERM, 0, rcRestore},
                      TInterruptCase{"TerminatedHalfway", SIGTERM, kPieces / 2, rcRestore},
                      TInterruptCase{"HungUpAtTheLastPiece", SIGHUP, kPieces - 1, rcRestore}),
    [](const auto& info) { return std::string(info.param.Name); });

// Cancel keeps the journal and the copy for a later start.
TEST_F(WindowTest, AnInterruptedSaveThatIsNotAnsweredIsOfferedAgain) {
  const QString name = QCoreApplication::applicationName();
  const QString folder = testenv::DataHome() + QLatin1Char('/') + name + QStringLiteral("/safe-copies");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = Write(QStringLiteral("file.txt"), "half written");
  const QString copy = folder + QStringLiteral("/file.txt.abc123");
  {
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the old text\n");
  }
  {
    QFile journal(copy + QStringLiteral(".journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    QDataStream out(&journal);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x564A524E) << quint32(1) << target << copy;
  }
  Window->RunCommand([this] { Window->OfferInterruptedSaves(); });
  EXPECT_EQ(Ui.RestoreQuestions.size(), 1);
  EXPECT_EQ(Read(target), "half written");
  Ui.RestoreChoices.enqueue(rcRestore);
  Window->RunCommand([this] { Window->OfferInterruptedSaves(); });
  EXPECT_EQ(Ui.RestoreQuestions.size(), 2);
  EXPECT_EQ(Read(target), "the old text\n");
  EXPECT_TRUE(QDir(folder).isEmpty());
}

}  // namespace
