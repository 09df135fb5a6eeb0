// The headless command with the tools around it: its unified patches applied by GNU patch and
// git apply to the pairs in patch-pairs/ (made by make-pairs.py there), and the command run by
// git difftool as its diff tool.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Program = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque");
const QString PairsFolder = QStringLiteral(VARNOQUE_SOURCE_DIR "/tests/app/patch-pairs");

struct TRun {
  int ExitCode = -1;
  QByteArray Out;
  QString Err;
};

TRun RunTool(const QString& program, const QStringList& arguments, const QString& folder) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  // git reads no configuration of the person running the tests.
  environment.insert(QStringLiteral("HOME"), folder);
  environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  return {process.exitCode(), process.readAllStandardOutput(), QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// --- Patches applied by GNU patch and git apply ---------------------------------------------

struct TPairCase {
  QString Pair;
  int Context;
};

void PrintTo(const TPairCase& c, std::ostream* out) { *out << c.Pair.toStdString() << " -U" << c.Context; }

std::vector<TPairCase> PairCases() {
  std::vector<TPairCase> cases;
  for (const QString& pair : QDir(PairsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    for (int context : {0, 1, 3, 8}) cases.push_back({pair, context});
  return cases;
}

// A pair laid out as a/NAME and b/NAME in a temporary folder, the way patches name their files.
class PatchPairTest : public ::testing::TestWithParam<TPairCase> {
protected:
  void SetUp() override {
    FName = GetParam().Pair + QStringLiteral(".txt");
    FLeft = Read(PairsFolder + QLatin1Char('/') + GetParam().Pair + QStringLiteral("/left"));
    FRight = Read(PairsFolder + QLatin1Char('/') + GetParam().Pair + QStringLiteral("/right"));
    Write(Path(QStringLiteral("a/")), FLeft);
    Write(Path(QStringLiteral("b/")), FRight);
  }

  QString Path(const QString& folder) const { return FDir.filePath(folder + FName); }

  // The patch from a/NAME to b/NAME, written to the file "patch".
  QByteArray MakePatch(const QStringList& options) {
    const TRun run = RunTool(Program,
                         QStringList{QStringLiteral("--compare"), QStringLiteral("a/") + FName,
                                     QStringLiteral("b/") + FName} + options,
                         FDir.path());
    // As with GNU diff: 1 when there is something to patch, 0 when there is not.
    EXPECT_EQ(run.ExitCode, run.Out.isEmpty() ? 0 : 1) << run.Err.toStdString();
    Write(FDir.filePath(QStringLiteral("patch")), run.Out);
    return run.Out;
  }

  // The left file with the patch applied by GNU patch in the folder `folder`.
  QByteArray Patched(const QString& folder) {
    Write(Path(folder + QLatin1Char('/')), FLeft);
    const TRun run = RunTool(QStringLiteral("patch"),
                         {QStringLiteral("--batch"), QStringLiteral("--silent"), QStringLiteral("-p1"),
                          QStringLiteral("--no-backup-if-mismatch"), QStringLiteral("-d"), folder,
                          QStringLiteral("-i"), FDir.filePath(QStringLiteral("patch"))},
                         FDir.path());
    EXPECT_EQ(run.ExitCode, 0) << run.Out.toStdString() << run.Err.toStdString();
    return Read(Path(folder + QLatin1Char('/')));
  }

  QTemporaryDir FDir;
  QString FName;
  QByteArray FLeft;
  QByteArray FRight;
};

TEST_P(PatchPairTest, GnuPatchAndGitApplyTurnTheLeftFileIntoTheRightOne) {
  const QByteArray patch =
      MakePatch({QStringLiteral("--unified=%1").arg(GetParam().Context), QStringLiteral("--mode"), QStringLiteral("text")});
  ASSERT_FALSE(patch.isEmpty());
  EXPECT_TRUE(Patched(QStringLiteral("by-patch")) == FRight) << "GNU patch gave another file";

  const QString gitFolder = FDir.filePath(QStringLiteral("by-git"));
  Write(Path(QStringLiteral("by-git/")), FLeft);
  // git apply takes hunks without context only when told so.
  QStringList apply{QStringLiteral("apply"), FDir.filePath(QStringLiteral("patch"))};
  if (GetParam().Context == 0) apply.append(QStringLiteral("--unidiff-zero"));
  const TRun check = RunTool(QStringLiteral("git"), apply + QStringList{QStringLiteral("--check")}, gitFolder);
  EXPECT_EQ(check.ExitCode, 0) << check.Err.toStdString();
  const TRun applied = RunTool(QStringLiteral("git"), apply, gitFolder);
  EXPECT_EQ(applied.ExitCode, 0) << applied.Err.toStdString();
  EXPECT_TRUE(Read(Path(QStringLiteral("by-git/"))) == FRight) << "git apply gave another file";
}

INSTANTIATE_TEST_SUITE_P(Pairs, PatchPairTest, ::testing::ValuesIn(PairCases()),
                         [](const ::testing::TestParamInfo<TPairCase>& info) {
                           return QString(info.param.Pair + QStringLiteral("_U%1").arg(info.param.Context))
                               .replace(QLatin1Char('-'), QLatin1Char('_'))
                               .toStdString();
                         });

// With an ignore option the patch carries only the differences the comparison sees: the
// result keeps the left text where the option ignored a change, and compares equal to the right
// file under that option.
class IgnoredChangesTest : public PatchPairTest {};

TEST_P(IgnoredChangesTest, StayAsTheLeftFileHasThem) {
  const QString option = QStringLiteral("--ignore-space-change");
  MakePatch({QStringLiteral("-u"), option});
  const QByteArray patched = Patched(QStringLiteral("by-patch"));
  EXPECT_FALSE(patched == FRight);
  Write(FDir.filePath(QStringLiteral("patched.txt")), patched);
  const TRun compare =
      RunTool(Program, {QStringLiteral("--compare"), option, QStringLiteral("patched.txt"), QStringLiteral("b/") + FName},
          FDir.path());
  EXPECT_EQ(compare.ExitCode, 0) << compare.Out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pairs, IgnoredChangesTest, ::testing::Values(TPairCase{QStringLiteral("spacing-edits"), 3}));

// A file whose lines end in different kinds of line breaks cannot be patched byte for byte: the
// command says so instead of printing a patch that fails or makes another file.
TEST(MixedLineBreaksTest, AreRefusedWithAReason) {
  QTemporaryDir folder;
  Write(folder.filePath(QStringLiteral("left.txt")), "one\r\ntwo\nthree\n");
  Write(folder.filePath(QStringLiteral("right.txt")), "one\r\ntwo\nTHREE\n");
  const TRun run = RunTool(Program, {QStringLiteral("--compare"), QStringLiteral("-u"), QStringLiteral("left.txt"),
                                     QStringLiteral("right.txt")}, folder.path());
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Out.isEmpty());
  EXPECT_TRUE(run.Err.contains(QStringLiteral("different kinds of line breaks"))) << run.Err.toStdString();
}

// --- git difftool ------------------------------------------------------------------------------

class DifftoolTest : public ::testing::Test {
protected:
  void SetUp() override {
    Git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("repo")}, FDir.path());
    for (const auto& [key, value] : {std::pair{"user.name", "Tester"}, std::pair{"user.email", "tester@localhost"}})
      Git({QStringLiteral("config"), QLatin1String(key), QLatin1String(value)});
    Write(Repo(QStringLiteral("f.txt")), "one\ntwo\nthree\n");
    Write(Repo(QStringLiteral("gone.txt")), "removed later\n");
    Git({QStringLiteral("add"), QStringLiteral(".")});
    Git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("first")});
    Write(Repo(QStringLiteral("f.txt")), "one\n2\nthree\n");
  }

  QString Repo(const QString& name = QString()) const { return FDir.filePath(QStringLiteral("repo/") + name); }

  TRun Git(const QStringList& arguments, const QString& folder = QString()) {
    const TRun run = RunTool(QStringLiteral("git"), arguments, folder.isEmpty() ? Repo() : folder);
    EXPECT_EQ(run.ExitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": " << run.Err.toStdString();
    return run;
  }

  // git difftool with the headless command as the tool "varnoque", set up as the README shows.
  TRun Difftool(const QString& options, const QStringList& arguments) {
    Git({QStringLiteral("config"), QStringLiteral("difftool.varnoque.cmd"),
         QStringLiteral("'%1' --compare %2 \"$LOCAL\" \"$REMOTE\"").arg(Program, options)});
    return Git(QStringList{QStringLiteral("difftool"), QStringLiteral("--no-prompt"), QStringLiteral("-t"),
                           QStringLiteral("varnoque")} +
               arguments);
  }

  QTemporaryDir FDir;
};

TEST_F(DifftoolTest, AFileReachesTheToolAsTheTwoVersions) {
  const TRun run = Difftool(QStringLiteral("-u"), {QStringLiteral("f.txt")});
  EXPECT_TRUE(run.Out.contains("\n one\n-two\n+2\n three\n")) << run.Out.toStdString();
}

// For a file that one version lacks, git hands over /dev/null: an empty side.
TEST_F(DifftoolTest, AnAddedAndARemovedFileAreComparedWithAnEmptySide) {
  Git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("gone.txt")});
  Write(Repo(QStringLiteral("new.txt")), "added\n");
  Git({QStringLiteral("add"), QStringLiteral(".")});
  Git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("second")});
  const TRun run = Difftool(QStringLiteral("-u"), {QStringLiteral("HEAD~1"), QStringLiteral("HEAD")});
  EXPECT_TRUE(run.Out.contains("@@ -1 +0,0 @@\n-removed later\n")) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains("@@ -0,0 +1 @@\n+added\n")) << run.Out.toStdString();
  EXPECT_FALSE(run.Err.contains(QStringLiteral("does not exist"))) << run.Err.toStdString();
}

TEST_F(DifftoolTest, ADirectoryDiffHandsOverTwoFolders) {
  Git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("gone.txt")});
  Write(Repo(QStringLiteral("sub/new.txt")), "added\n");
  Git({QStringLiteral("add"), QStringLiteral(".")});
  // Against the working tree git links the right folder's files to it; then between two commits.
  const QByteArray expected =
      "row\tleft\tright\tkind\tnewer\n1\tf.txt\tf.txt\tdifferent\t";
  const TRun worktree = Difftool(QStringLiteral("--format tsv"), {QStringLiteral("-d"), QStringLiteral("HEAD")});
  EXPECT_TRUE(worktree.Out.startsWith(expected)) << worktree.Out.toStdString();
  EXPECT_TRUE(worktree.Out.contains("\tgone.txt\t\tleft-only\t")) << worktree.Out.toStdString();
  EXPECT_TRUE(worktree.Out.contains("\t\tsub/new.txt\tright-only\t")) << worktree.Out.toStdString();
  Git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("second")});
  const TRun commits =
      Difftool(QStringLiteral("--format tsv"), {QStringLiteral("-d"), QStringLiteral("HEAD~1"), QStringLiteral("HEAD")});
  EXPECT_TRUE(commits.Out.startsWith(expected)) << commits.Out.toStdString();
}

}  // namespace
