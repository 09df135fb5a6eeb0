// Every writer (the headless --output and standard output, the merge window's Save, Save As and
// Save Comparison as Patch) writes into a FIFO, a character device or a terminal as a shell's
// redirection would, and never puts a regular file in its place; a link to one is the thing it
// leads to. A FIFO that no program reads, and a socket, are refused with a message naming them.

#include "app/tfrmmerge.h"
#include "support/windowfixture.h"

#include <QProcess>
#include <QSignalSpy>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A change on each side, no conflict: every writer has something to write.
constexpr const char* kLocal = "a\nB\nc\nd\n";
constexpr const char* kBase = "a\nb\nc\nd\n";
constexpr const char* kRemote = "a\nb\nc\nD\n";
const QString kProgram = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque");

struct TWritten {
  bool Ok = false;
  QString Error;  // the message the user saw
};

enum TWriter { wHeadlessOutput, wStandardOutput, wMergeSave, wSaveAs, wSavePatch };
enum TKind { kRegularFile, kFifo, kCharDevice, kTerminal, kFifoWithoutReader, kSocket };

const char* WriterName(TWriter writer) {
  static const char* const names[] = {"HeadlessOutput", "StandardOutput", "MergeSave", "SaveAs", "SavePatch"};
  return names[writer];
}

const char* KindName(TKind kind) {
  static const char* const names[] = {"RegularFile", "Fifo", "CharDevice", "Terminal", "FifoWithoutReader", "Socket"};
  return names[kind];
}

struct TTargetCase {
  TWriter Writer;
  TKind Kind;
  bool Link;  // the path written is a symbolic link to the target
};

std::string CaseName(const TTargetCase& c) {
  return std::string(WriterName(c.Writer)) + "To" + KindName(c.Kind) + (c.Link ? "ThroughALink" : "");
}

void PrintTo(const TTargetCase& c, std::ostream* os) { *os << CaseName(c); }

// The target of a case, with what reads it: the FIFO's read end, the terminal's master side.
struct TTarget {
  QString Path;
  int Reader = -1;
  struct stat Before {};
  ~TTarget() {
    if (Reader >= 0) ::close(Reader);
  }
  // What reached the reader, or the file, once the writer is done.
  QByteArray Received() const {
    if (Reader < 0) {
      QFile file(Path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(Reader, buffer, sizeof buffer);
      if (got <= 0) return bytes;
      bytes.append(buffer, got);
    }
  }
};

class TargetKindsTest : public WindowTest, public ::testing::WithParamInterface<TTargetCase> {
protected:
  QByteArray ReadFile(const QString& path) { return Read(path); }

  // Makes the target of the kind; false (with the reason) where this machine cannot.
  bool MakeTarget(TKind kind, TTarget& target, std::string& reason) {
    target.Path = Path(QStringLiteral("target"));
    const QByteArray path = QFile::encodeName(target.Path);
    switch (kind) {
      case kRegularFile:
        Write(QStringLiteral("target"), "old content that is longer than what replaces it\n");
        break;
      case kFifo:
      case kFifoWithoutReader:
        if (::mkfifo(path.constData(), 0600) != 0) return reason = "mkfifo failed", false;
        // The read end is open before the writer comes and is read once it is done.
        if (kind == kFifo) target.Reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        break;
      case kCharDevice:
        // A node of its own for the null device: what is written is taken and dropped.
        if (::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) return reason = "mknod is not permitted", false;
        break;
      case kTerminal: {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return reason = "no terminal", false;
        // Raw: the bytes arrive as written, a line break not turned into CR LF.
        termios mode{};
        ::tcgetattr(master, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(master, TCSANOW, &mode);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        target.Reader = master;
        target.Path = QString::fromLocal8Bit(::ptsname(master));
        break;
      }
      case kSocket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path) return reason = "path too long for a socket", false;
        std::strcpy(address.sun_path, path.constData());
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!bound) return reason = "no socket", false;
        break;
      }
    }
    ::stat(QFile::encodeName(target.Path).constData(), &target.Before);
    return true;
  }

  void MakeInputs() {
    Write(QStringLiteral("local.txt"), kLocal);
    Write(QStringLiteral("base.txt"), kBase);
    Write(QStringLiteral("remote.txt"), kRemote);
    Write(QStringLiteral("left.txt"), kLocal);
    Write(QStringLiteral("right.txt"), kRemote);
  }

  TWritten RunProgram(const QStringList& arguments, const QString& standardOutput = {}) {
    QProcess process;
    if (standardOutput.isEmpty()) {
      process.start(kProgram, arguments);
    } else {
      // The shell opens the target as a redirection does.
      process.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" > \"$OUT\""),
                                                      kProgram} + arguments);
    }
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
  }

  QStringList MergeArguments() const {
    return {QStringLiteral("--compare"), QStringLiteral("--merge"), Path(QStringLiteral("local.txt")),
            Path(QStringLiteral("base.txt")), Path(QStringLiteral("remote.txt"))};
  }

  // The writer writes to the path; what the user saw.
  TWritten WriteWith(TWriter writer, const QString& path) {
    Ui.Clear();
    switch (writer) {
      case wHeadlessOutput:
        return RunProgram(MergeArguments() << QStringLiteral("--output") << path);
      case wStandardOutput: {
        qputenv("OUT", QFile::encodeName(path));
        const TWritten written = RunProgram(MergeArguments(), path);
        qunsetenv("OUT");
        return written;
      }
      case wMergeSave: {
        TfrmMerge merge(Ui);
        QSignalSpy opened(&merge, &TfrmMerge::Opened);
        merge.OpenMerge(Path(QStringLiteral("local.txt")), Path(QStringLiteral("base.txt")),
                        Path(QStringLiteral("remote.txt")), path);
        EXPECT_TRUE(opened.wait(10000));
        merge.RunCommand([&] { merge.mmSaveClick(); });
        break;
      }
      case wSaveAs:
        Compare(Path(QStringLiteral("left.txt")), Path(QStringLiteral("right.txt")));
        Ui.Clear();
        Ui.SaveAnswers.enqueue(path);
        Window->RunCommand([this] { Window->btnSaveRightClick(); });
        break;
      case wSavePatch:
        Compare(Path(QStringLiteral("left.txt")), Path(QStringLiteral("right.txt")));
        Ui.Clear();
        Ui.SaveAnswers.enqueue(path);
        Window->RunCommand([this] { Window->mmSavePatchClick(); });
        break;
    }
    return {Ui.Messages.isEmpty(), Ui.MessageTexts().join(QStringLiteral(" | "))};
  }
};

TEST_P(TargetKindsTest, WritesIntoTheTargetOrRefusesNamingIt) {
  const TTargetCase& c = GetParam();
  MakeInputs();
  // What the writer writes to a new regular file is what the target must receive.
  const QString reference = Path(QStringLiteral("reference"));
  ASSERT_TRUE(WriteWith(c.Writer, reference).Ok);
  const QByteArray expected = ReadFile(reference);
  ASSERT_FALSE(expected.isEmpty());

  TTarget target;
  std::string reason;
  if (!MakeTarget(c.Kind, target, reason)) GTEST_SKIP() << reason;
  QString written = target.Path;
  if (c.Link) {
    written = Path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target.Path, written));
  }
  const TWritten result = WriteWith(c.Writer, written);

  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(target.Path).constData(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, target.Before.st_mode & S_IFMT) << "the target was replaced";
  // A regular file is replaced by its new version in one step; anything else is the same node.
  if (c.Kind != kRegularFile) {
    EXPECT_EQ(after.st_ino, target.Before.st_ino);
  }
  EXPECT_EQ(after.st_rdev, target.Before.st_rdev);
  if (c.Link) {
    EXPECT_TRUE(QFileInfo(written).isSymLink()) << "the link was replaced";
  }
  const bool refused = c.Kind == kFifoWithoutReader || c.Kind == kSocket;
  if (refused) {
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains(QDir::toNativeSeparators(target.Path)) || result.Error.contains(written))
        << result.Error.toStdString();
    return;
  }
  EXPECT_TRUE(result.Ok) << result.Error.toStdString();
  if (c.Kind == kCharDevice) return;  // the null device keeps nothing to compare
  EXPECT_EQ(target.Received(), expected);
}

std::vector<TTargetCase> AllCases() {
  std::vector<TTargetCase> cases;
  for (TWriter writer : {wHeadlessOutput, wStandardOutput, wMergeSave, wSaveAs, wSavePatch})
    for (TKind kind : {kRegularFile, kFifo, kCharDevice, kTerminal, kFifoWithoutReader, kSocket})
      for (bool link : {false, true}) {
        // A shell cannot open a socket, nor a FIFO without a reader without waiting for one.
        if (writer == wStandardOutput && (kind == kSocket || kind == kFifoWithoutReader)) continue;
        cases.push_back({writer, kind, link});
      }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetKindsTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
