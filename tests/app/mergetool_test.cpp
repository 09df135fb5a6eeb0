// git mergetool with Varnoque as its tool, as the README sets it up. The headless merge: a file
// Varnoque merges without conflict is written and staged; for one that still conflicts git reports
// the failure and the file stays as git left it. The merge window, offscreen and played by keys:
// a file resolved and saved is staged; a window closed without saving leaves the conflict, and a
// merge left unfinished is resumed the next time.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class MergeToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) GTEST_SKIP() << "git is not installed";
    ASSERT_TRUE(FRepo.isValid());
  }

  // Runs git in the repository, without the user's or the system's configuration; its exit status.
  int Git(const QStringList& arguments, QByteArray* out = nullptr) {
    QProcess git;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), FRepo.path());
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("t"));
    environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("t@example.org"));
    environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("t"));
    environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("t@example.org"));
    for (const auto& [name, value] : std::as_const(FEnvironment)) environment.insert(name, value);
    git.setProcessEnvironment(environment);
    git.setWorkingDirectory(FRepo.path());
    git.start(QStringLiteral("git"), arguments);
    EXPECT_TRUE(git.waitForFinished(60000));
    if (out) *out = git.readAllStandardOutput();
    return git.exitCode();
  }

  void Commit(const QByteArray& story) {
    QFile file(FRepo.filePath(QStringLiteral("story.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(story);
    file.close();
    ASSERT_EQ(Git({"add", "story.txt"}), 0);
    ASSERT_EQ(Git({"commit", "-q", "-m", "story"}), 0);
  }

  QByteArray Story() {
    QFile file(FRepo.filePath(QStringLiteral("story.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Merges the branch "other" into "main", which git stops on: both changed the story.
  void StartConflictingMerge(const QByteArray& main, const QByteArray& other,
                             const QByteArray& base = "once\nupon\na\ntime\n") {
    ASSERT_EQ(Git({"init", "-q", "-b", "main"}), 0);
    Commit(base);
    ASSERT_EQ(Git({"checkout", "-q", "-b", "other"}), 0);
    Commit(other);
    ASSERT_EQ(Git({"checkout", "-q", "main"}), 0);
    Commit(main);
    ASSERT_EQ(Git({"merge", "-q", "other"}), 1);
  }

  // The README's three lines, with the program as built and the options given.
  void UseVarnoque(const QString& options) {
    Git({"config", "merge.tool", "varnoque"});
    Git({"config", "mergetool.varnoque.cmd", QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque --compare --merge ") +
                                                options + QStringLiteral(R"( "$LOCAL" "$BASE" "$REMOTE" --output "$MERGED")")});
    Git({"config", "mergetool.varnoque.trustExitCode", "true"});
  }

  // The README's lines for the window, with the program found on the PATH as a user's would be:
  // the program as built, beside the tests' window that plays the keys once the merge is shown.
  void UseVarnoqueWindow(const QString& keys) {
    Git({"config", "merge.tool", "varnoque"});
    Git({"config", "mergetool.varnoque.cmd", R"(varnoque --merge "$LOCAL" "$BASE" "$REMOTE" --output "$MERGED")"});
    Git({"config", "mergetool.varnoque.trustExitCode", "true"});
    FEnvironment = {{QStringLiteral("PATH"), QStringLiteral(VARNOQUE_MERGE_WINDOW_DIR ":") + qEnvironmentVariable("PATH")},
                    {QStringLiteral("VARNOQUE_TEST_KEYS"), keys},
                    {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
  }

  bool Unmerged() {
    QByteArray unmerged;
    Git({"ls-files", "--unmerged"}, &unmerged);
    return !unmerged.isEmpty();
  }

  QTemporaryDir FRepo;
  QList<std::pair<QString, QString>> FEnvironment;
};

TEST_F(MergeToolTest, AFileMergedWithoutConflictIsStaged) {
  // "main" only indents the line that "other" changes: no change under --ignore-leading-space.
  StartConflictingMerge("once\n  upon\na\ntime\n", "once\nUPON\na\nTIME\n");
  UseVarnoque(QStringLiteral("--ignore-leading-space"));
  EXPECT_EQ(Git({"mergetool", "--no-prompt"}), 0);
  EXPECT_EQ(Story(), "once\nUPON\na\nTIME\n");
  QByteArray unmerged;
  Git({"ls-files", "--unmerged"}, &unmerged);
  EXPECT_TRUE(unmerged.isEmpty()) << unmerged.toStdString();
}

TEST_F(MergeToolTest, AFileThatStillConflictsIsLeftAsGitHadIt) {
  StartConflictingMerge("once\nupon\na\nplace\n", "once\nupon\na\nTIME\n");
  const QByteArray leftByGit = Story();
  ASSERT_TRUE(leftByGit.contains("<<<<<<<"));
  UseVarnoque(QString());
  EXPECT_NE(Git({"mergetool", "--no-prompt"}), 0);
  EXPECT_EQ(Story(), leftByGit);
  QByteArray unmerged;
  Git({"ls-files", "--unmerged"}, &unmerged);
  EXPECT_FALSE(unmerged.isEmpty());
}

TEST_F(MergeToolTest, AFileResolvedAndSavedInTheWindowIsStaged) {
  StartConflictingMerge("once\nupon\na\nplace\n", "once\nupon\na\nTIME\n");
  // The window opens on the conflict: REMOTE's line, save, close.
  UseVarnoqueWindow(QStringLiteral("Ctrl+3 Ctrl+S Ctrl+W"));
  EXPECT_EQ(Git({"mergetool", "--no-prompt"}), 0);
  EXPECT_EQ(Story(), "once\nupon\na\nTIME\n");
  EXPECT_FALSE(Unmerged());
}

TEST_F(MergeToolTest, AWindowClosedWithoutSavingLeavesTheConflict) {
  StartConflictingMerge("once\nupon\na\nplace\n", "once\nupon\na\nTIME\n");
  const QByteArray leftByGit = Story();
  // A walk changes nothing: Close asks no question, and MERGED is not written.
  UseVarnoqueWindow(QStringLiteral("Ctrl+Shift+N Ctrl+W"));
  EXPECT_NE(Git({"mergetool", "--no-prompt"}), 0);
  EXPECT_EQ(Story(), leftByGit);
  EXPECT_TRUE(Unmerged());
}

// The merge window ended by SIGTERM or SIGHUP with unsaved resolutions keeps them in a recovery
// file only the user may read (the next start offers it), and leaves MERGED as it was.
TEST(MergeWindowEndTest, ASessionThatEndsKeepsTheUnsavedResolutions) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    QTemporaryDir dir;
    for (const auto& [name, text] : {std::pair{"local", "a\nL\nc\n"}, {"base", "a\nb\nc\n"}, {"remote", "a\nR\nc\n"},
                                     {"merged", "as git left it\n"}}) {
      QFile file(dir.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(text);
    }
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VARNOQUE_TEST_KEYS"), QStringLiteral("Ctrl+1"));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(VARNOQUE_MERGE_WINDOW_DIR "/varnoque-window"),
                 {QStringLiteral("--merge"), dir.filePath(QStringLiteral("local")), dir.filePath(QStringLiteral("base")),
                  dir.filePath(QStringLiteral("remote")), QStringLiteral("--output"), dir.filePath(QStringLiteral("merged"))});
    while (!window.readAllStandardOutput().contains("played")) ASSERT_TRUE(window.waitForReadyRead(30000));
    ::kill(pid_t(window.processId()), signal);
    ASSERT_TRUE(window.waitForFinished(10000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 1) << "MERGED was not saved";
    QStringList kept;
    QDirIterator files(dir.filePath(QStringLiteral("data")), {QStringLiteral("*.mrec")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) kept.append(files.next());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QFile::permissions(kept[0]) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    QFile merged(dir.filePath(QStringLiteral("merged")));
    ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
    EXPECT_EQ(merged.readAll(), "as git left it\n");
  }
}

// git puts its conflicted file back when the window ends without a finished merge; the window
// keeps what was resolved, offers it the next time, and the finished merge is staged with both.
TEST_F(MergeToolTest, AMergeLeftUnfinishedIsResumedTheNextTimeAndStagedOnceFinished) {
  StartConflictingMerge("ONCE\nupon\na\ntime\nthere\nlived\na\nking\n", "Once\nupon\na\ntime\nthere\nlived\na\nqueen\n",
                        "once\nupon\na\ntime\nthere\nlived\na\nprince\n");
  const QByteArray leftByGit = Story();
  ASSERT_EQ(leftByGit.count("<<<<<<<"), 2) << leftByGit.toStdString();
  // The first conflict takes REMOTE's line; saved with markers (Return answers Yes), closed.
  UseVarnoqueWindow(QStringLiteral("Ctrl+3 Ctrl+S Return Ctrl+W"));
  EXPECT_NE(Git({"mergetool", "--no-prompt"}), 0);
  EXPECT_TRUE(Unmerged());
  EXPECT_EQ(Story(), leftByGit) << "git put its own file back";
  // The same merge again: Return takes the offer, the window stands on the conflict left, which
  // takes LOCAL's line; saved and closed.
  UseVarnoqueWindow(QStringLiteral("Return Ctrl+1 Ctrl+S Ctrl+W"));
  EXPECT_EQ(Git({"mergetool", "--no-prompt"}), 0);
  EXPECT_EQ(Story(), "Once\nupon\na\ntime\nthere\nlived\na\nking\n");
  EXPECT_FALSE(Unmerged());
  QByteArray staged;
  Git({"diff", "--cached", "--name-only"}, &staged);
  EXPECT_EQ(staged, "story.txt\n");
}

}  // namespace
