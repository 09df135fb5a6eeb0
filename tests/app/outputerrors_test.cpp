// Every headless output is checked: a write to standard output or to --output that fails (a full
// device, a full file system, a pipe nobody reads any more) ends with a message on standard error
// and the status of trouble, 2, whatever the format; --output leaves nothing partial behind.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque");

// Exit code is -1 when the child did not exit normally, as RunInto sets it; Err is standard error
// decoded with the local 8-bit codec.
struct TRun {
  int ExitCode = -1;
  QString Err;
};

// Lines enough that every listing is larger than the small file system below.
QByteArray Lines(const char* prefix, int count) {
  QByteArray text;
  // Each line is prefix, number and " of the text", with every seventh number negated: for "line
  // ", i = 7 gives "line -7 of the text\n". 3000 such lines come to roughly 60 KB per file.
  for (int i = 0; i < count; ++i) text += prefix + QByteArray::number(i % 7 == 0 ? -i : i) + " of the text\n";
  return text;
}

// A file system of 64 KB, mounted for the test; empty when this machine does not let mount.
class TSmallFileSystem {
public:
  // Mounted stays false unless mount ends normally within 10 s with status 0; with no valid
  // temporary folder, no mount is tried.
  TSmallFileSystem() {
    if (!FDir.isValid()) return;
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                         QStringLiteral("size=64k"), QStringLiteral("tmpfs"), FDir.path()});
    if (mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0)
      FMounted = true;
  }
  ~TSmallFileSystem() {
    // The destructor body runs before FDir's own destructor, so the lazy unmount detaches the file
    // system before the temporary folder is removed.
    if (FMounted) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), FDir.path()});
  }
  bool Mounted() const { return FMounted; }
  QString Path(const QString& name) const { return FDir.filePath(name); }
  // Takes up every byte left.
  void Fill() const {
    QFile filler(Path(QStringLiteral("filler")));
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'x');
    // QFile buffers writes, so flush is what makes a full disk show; a short write or a failed
    // flush ends the loop, and a failed open makes the first write fail at once.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  // Hidden entries are listed too, so a leftover dot-file beside the output would count.
  QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

private:
  QTemporaryDir FDir;
  bool FMounted = false;
};

enum TSink { skDevFull, skFullFileSystem, skClosedPipe };

struct TOutputCase {
  const char* Name;
  QStringList Arguments;  // the names of the test's files stand for their paths
};

void PrintTo(const TOutputCase& c, std::ostream* os) { *os << c.Name; }

class OutputErrorsTest : public ::testing::TestWithParam<std::tuple<TOutputCase, TSink>> {
protected:
  void SetUp() override {
    Write("left.txt", Lines("line ", 3000));
    // The last ten lines differ, so the comparison has a difference to report.
    Write("right.txt", Lines("line ", 2990) + "changed\n");
    Write("local.txt", Lines("local ", 3000));
    Write("base.txt", Lines("local ", 2000) + Lines("base ", 1000));
    Write("remote.txt", Lines("local ", 2000) + Lines("remote ", 1000));
    // The two binaries differ only in their third byte.
    Write("a-binary", QByteArray("\0\1\2binary", 9));
    Write("b-binary", QByteArray("\0\1\3binary", 9));
    for (int i = 0; i < 300; ++i) {
      Write(QStringLiteral("l/file%1.txt").arg(i).toLatin1().constData(), "x");
      // Even-numbered files differ ("yy" against "x"), so 150 of the 300 pairs are listed as
      // changed.
      Write(QStringLiteral("r/file%1.txt").arg(i).toLatin1().constData(), i % 2 ? "x" : "yy");
    }
  }

  void Write(const char* name, const QByteArray& content) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QStringList WithPaths(const QStringList& arguments) const {
    // Only an argument naming an existing file in the test folder becomes a path; options pass
    // through as given.
    QStringList result;
    for (const QString& a : arguments)
      result.append(QFileInfo::exists(FDir.filePath(a)) ? FDir.filePath(a) : a);
    return result;
  }

  // Runs the program with its standard output on the file descriptor.
  static TRun RunInto(int output, const QStringList& arguments) {
    QProcess process;
    // The modifier runs in the child between fork and exec; dup2 leaves close-on-exec off the new
    // standard output, so it survives exec while the O_CLOEXEC original closes.
    process.setChildProcessModifier([output] { ::dup2(output, STDOUT_FILENO); });
    process.start(kProgram, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
  }

  QTemporaryDir FDir;
};

TEST_P(OutputErrorsTest, AFailedWriteToStandardOutputIsTrouble) {
  const auto& [c, sink] = GetParam();
  TSmallFileSystem small;
  int output = -1;
  switch (sink) {
    case skDevFull:
      // Every write to /dev/full fails with ENOSPC.
      output = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case skFullFileSystem:
      if (!small.Mounted()) GTEST_SKIP() << "mount is not permitted here";
      small.Fill();
      // The file system is already full, so the child's first write that reaches it fails.
      output = ::open(QFile::encodeName(small.Path(QStringLiteral("out"))).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      break;
    case skClosedPipe: {
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ::close(ends[0]);
      output = ends[1];
      break;
    }
  }
  ASSERT_GE(output, 0);
  const TRun run = RunInto(output, WithPaths(c.Arguments));
  ::close(output);
  EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("varnoque: Cannot write to standard output: "))) << run.Err.toStdString();
}

// Combined with the three sinks, these nine cases give 27 tests.
const TOutputCase kOutputs[] = {
    {"Listing", {"--compare", "left.txt", "right.txt"}},
    {"Tsv", {"--compare", "--format", "tsv", "left.txt", "right.txt"}},
    {"Patch", {"--compare", "-u", "left.txt", "right.txt"}},
    {"Binary", {"--compare", "a-binary", "b-binary"}},
    {"FolderListing", {"--compare", "l", "r"}},
    {"FolderTsv", {"--compare", "--format", "tsv", "l", "r"}},
    {"Merge", {"--compare", "--merge", "local.txt", "base.txt", "remote.txt"}},
    {"Help", {"--help"}},
    {"Version", {"--version"}},
};

std::string OutputCaseName(const ::testing::TestParamInfo<std::tuple<TOutputCase, TSink>>& info) {
  // The sink names are indexed by the TSink value, so their order must match the enum's.
  static const char* const sinks[] = {"DevFull", "FullFileSystem", "ClosedPipe"};
  return std::string(std::get<0>(info.param).Name) + "To" + sinks[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputErrorsTest,
                         ::testing::Combine(::testing::ValuesIn(kOutputs),
                                            ::testing::Values(skDevFull, skFullFileSystem, skClosedPipe)),
                         OutputCaseName);

class MergeOutputErrorsTest : public OutputErrorsTest {};

// --output on a file system that fills up during the write: the old file stays whole, and no
// part of the new one is left beside it.
TEST_F(MergeOutputErrorsTest, AMergeThatDoesNotFitLeavesTheOldOutput) {
  TSmallFileSystem small;
  if (!small.Mounted()) GTEST_SKIP() << "mount is not permitted here";
  const QString output = small.Path(QStringLiteral("merged.txt"));
  {
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old merge\n");
  }
  // Standard output is the test's own; only the --output file sits on the full file system.
  const TRun run = RunInto(STDOUT_FILENO, WithPaths({"--compare", "--merge", "local.txt", "base.txt", "remote.txt"})
                                              << QStringLiteral("--output") << output);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("varnoque: Cannot write the file \"%1\": ").arg(output)))
      << run.Err.toStdString();
  QFile old(output);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("the old merge\n"));
  // Only the old file remains, so no temporary file from the failed write is left behind.
  EXPECT_EQ(small.Entries(), QStringList{QStringLiteral("merged.txt")});
}

TEST_F(MergeOutputErrorsTest, AMergeIntoAFullDeviceIsTrouble) {
  const TRun run = RunInto(STDOUT_FILENO, WithPaths({"--compare", "--merge", "local.txt", "base.txt", "remote.txt"})
                                              << QStringLiteral("--output") << QStringLiteral("/dev/full"));
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("varnoque: Cannot write the file \"/dev/full\": "))) << run.Err.toStdString();
  struct stat info {};
  ASSERT_EQ(::stat("/dev/full", &info), 0);
  // /dev/full must still be a character device: output written elsewhere and then renamed over it
  // would have left a regular file.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}  // namespace
