#include "text/standardinput.h"

#include "common/varnoqueerror.h"
#include "text/tempfolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

// Bytes of every value and more than a pipe holds at once, so that the reader has to wait for
// the writer several times.
QByteArray PipeLoad() {
  QByteArray bytes;
  for (int i = 0; i < 300 * 1024; ++i) bytes.append(char((i * 7) % 256));
  return bytes;
}

TEST(StandardInput, OnlyALoneDashNamesIt) {
  EXPECT_TRUE(IsStandardInputPath(QStringLiteral("-")));
  for (const char* path : {"./-", "--", " -", "- ", "", "-x"})
    EXPECT_FALSE(IsStandardInputPath(QString::fromLatin1(path))) << path;
}

TEST(StandardInput, KeepsEveryByteOfAPipeInAPrivateFileRemovedAfterUse) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const QByteArray sent = PipeLoad();
  std::thread writer([&] {
    for (qsizetype done = 0; done < sent.size();) {
      const ssize_t written = ::write(ends[1], sent.constData() + done, size_t(sent.size() - done));
      if (written <= 0) break;
      done += written;
    }
    ::close(ends[1]);
  });
  QString path;
  {
    const TStandardInputCopy copy(ends[0]);
    writer.join();
    path = copy.Path();
    EXPECT_TRUE(IsStandardInputCopy(path));
    EXPECT_EQ(TTempFolder::Read(path), sent);
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
  }
  ::close(ends[0]);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(IsStandardInputCopy(path));
}

TEST(StandardInput, AnEmptyInputIsAnEmptyFile) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[1]);
  const TStandardInputCopy copy(ends[0]);
  ::close(ends[0]);
  EXPECT_EQ(QFileInfo(copy.Path()).size(), 0);
}

TEST(StandardInput, AnInputThatCannotBeReadIsAnError) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The pipe's writing end cannot be read; no descriptor at all cannot even be opened.
  EXPECT_THROW(TStandardInputCopy{ends[1]}, EVarnoqueError);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_THROW(TStandardInputCopy{-1}, EVarnoqueError);
}

}  // namespace
