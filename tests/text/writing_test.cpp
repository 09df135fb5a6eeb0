/*
 * Tests how WriteTextFile fails and how it replaces files. A write that fails partway, forced by a
 * file-size rlimit, or whose target lies below a regular file must raise an EVarnoqueError that
 * names the path. It must also leave the previous content in place and no extra entry in the
 * folder. Replacing a file keeps its mode bits, a new file gets the mode the umask allows, and
 * large sides in UTF-8 and both UTF-16 byte orders read back through LoadTextFile unchanged. Each
 * fixture owns its own TTempFolder, so every test starts in an empty folder.
 */
#include "text/textfile.h"

#include "common/varnoqueerror.h"
#include "text/tempfolder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Makes every write past the given file size fail for this process, as a full disk would; works
// for root too, unlike permission bits.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    // SIGXFSZ is ignored first, so that a write past the limit fails with an error instead of
    // ending the process; the previous handler is kept for the destructor.
    FPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FPrevious);
    rlimit limit = FPrevious;
    // Only the soft limit is lowered and the hard limit stays as it was, which lets the destructor
    // raise the soft limit back.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in reverse order: the old limit comes back before SIGXFSZ gets its old
  // handler again.
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FPrevious);
    std::signal(SIGXFSZ, FPreviousHandler);
  }

private:
  rlimit FPrevious{};
  void (*FPreviousHandler)(int);
};

QStringList ManyLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines.append(QStringLiteral(u"Zeile %1: café 😀 — straße").arg(i));
  return lines;
}

class WriteTextFileTest : public ::testing::Test {
protected:
  void ExpectWriteFailsNaming(const QString& path, const QStringList& lines) {
    try {
      WriteTextFile(path, TSideText(lines, TLineBreakStyle()), TEncoding::UTF8());
      ADD_FAILURE() << "no error raised for " << path.toStdString();
    } catch (const EVarnoqueError& error) {
      // Only the prefix is compared; the text after the colon comes from the system.
      EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Cannot write the file \"%1\": ").arg(path)))
          << error.what();
    }
  }
  QStringList FolderEntries() const {
    // Hidden entries are listed too, so a dot-named temporary file left by a failed write would
    // show up.
    return QDir(FFolder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  TTempFolder FFolder;
};

TEST_F(WriteTextFileTest, FailedWriteKeepsThePreviousFile) {
  const QString path = FFolder.Write(QStringLiteral("side.txt"), "previous\r\n");
  {
    // 4096 bytes is far below the size of 10000 lines, so the write fails partway; the limit is
    // lifted at the end of the block, before the file is read back.
    const TFileSizeLimit limit(4096);
    ExpectWriteFailsNaming(path, ManyLines(10000));
  }
  EXPECT_EQ(TTempFolder::Read(path), QByteArray("previous\r\n"));
  EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("side.txt")}) << "temporary file left behind";
}

TEST_F(WriteTextFileTest, TargetInsideAFileFails) {
  const QString file = FFolder.Write(QStringLiteral("plain"), "x");
  // A path below a regular file cannot be created; the error must name it and the file in its way
  // must stay as it was.
  ExpectWriteFailsNaming(file + QStringLiteral("/side.txt"), {QStringLiteral("a")});
  EXPECT_EQ(TTempFolder::Read(file), QByteArray("x"));
}

TEST_F(WriteTextFileTest, ReplacingKeepsTheFilesPermissions) {
  const QString path = FFolder.Write(QStringLiteral("side.txt"), "previous");
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
  WriteTextFile(path, TSideText({QStringLiteral("new")}, TLineBreakStyle()), TEncoding::ANSI());
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(TTempFolder::Read(path), QByteArray("new\n"));
}

TEST_F(WriteTextFileTest, NewFileGetsTheUsualPermissions) {
  // With umask 022 the expected mode is 0644; the umask is restored right after the write so it
  // does not carry over to other tests.
  const mode_t previous = umask(022);
  const QString path = FFolder.Path(QStringLiteral("new.txt"));
  WriteTextFile(path, TSideText(), TEncoding::ANSI());
  umask(previous);
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  // An empty TSideText in ANSI gives a file of zero bytes.
  EXPECT_EQ(TTempFolder::Read(path), QByteArray());
}

// Large sides are written in pieces; every piece must join up with the next.
class LargeSideTest : public WriteTextFileTest, public ::testing::WithParamInterface<const TEncoding*> {};

TEST_P(LargeSideTest, ReadsBackLineForLine) {
  const QStringList lines = ManyLines(120000);
  const QString path = FFolder.Path(QStringLiteral("large.txt"));
  WriteTextFile(path, TSideText(lines, TLineBreakStyle{lbCRLF, true}), *GetParam());
  TSideText loaded;
  const TTextFormat format = LoadTextFile(path, loaded);
  // Compared by address: loading must return the very encoding object that was written with.
  EXPECT_EQ(format.Encoding.Encoding, GetParam());
  EXPECT_EQ(format.LineBreaks, (TLineBreakStyle{lbCRLF, true}));
  ASSERT_EQ(loaded.size(), lines.size());
  EXPECT_EQ(loaded.Lines(), lines);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LargeSideTest,
                         ::testing::Values(&TEncoding::UTF8(), &TEncoding::Unicode(),
                                           &TEncoding::BigEndianUnicode()));

}  // namespace
