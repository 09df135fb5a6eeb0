#include "folders/folderlisting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

// Failures print paths readably.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

class FolderTreesTest : public ::testing::Test {
protected:
  QString Left() const { return FDir.filePath(QStringLiteral("left")); }
  QString Right() const { return FDir.filePath(QStringLiteral("right")); }

  void SetUp() override {
    QDir(FDir.path()).mkpath(QStringLiteral("left"));
    QDir(FDir.path()).mkpath(QStringLiteral("right"));
  }

  static void Write(const QString& root, const QString& relative, const QByteArray& content,
                    const QDateTime& time = QDateTime()) {
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush();
    if (time.isValid()) file.setFileTime(time, QFileDevice::FileModificationTime);
  }

  // Row i as "left|right|kind", the newer side's path followed by " new".
  static std::vector<std::string> Rows(const TFolderComparison& result) {
    std::vector<std::string> rows;
    for (qsizetype i = 0; i < result.Items.size(); ++i) {
      const auto side = [&](bool present, TNewerSide mark) {
        return present ? result.Paths[i] + (result.Newer[i] == mark ? QStringLiteral(" new") : QString()) : QString();
      };
      rows.push_back((side(result.Items[i].LeftIndex >= 0, nsLeft) + QLatin1Char('|') +
                      side(result.Items[i].RightIndex >= 0, nsRight) + QLatin1Char('|') +
                      QString::number(result.Items[i].Kind))
                         .toStdString());
    }
    return rows;
  }

  QTemporaryDir FDir;
};

TEST_F(FolderTreesTest, PairsFilesByPathAndComparesTheirSizesOnly) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  Write(Left(), "same.txt", "abc", time);
  Write(Right(), "same.txt", "xyz", time);  // equal size, other content: equal
  Write(Left(), "sub/only-left.txt", "1");
  Write(Right(), "sub/only-right.txt", "2");
  Write(Left(), "sized.txt", "12", time);
  Write(Right(), "sized.txt", "123", time);  // equal times: no mark
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"same.txt|same.txt|0", "sized.txt|sized.txt|3",
                                                    "sub/only-left.txt||1", "|sub/only-right.txt|2"}));
  EXPECT_EQ(result.LeftFileCount, 3);
  EXPECT_EQ(result.RightFileCount, 3);
  for (const TDiffItem& item : result.Items) EXPECT_EQ(item.LeftChangeStart, -1);
}

TEST_F(FolderTreesTest, MarksTheLaterFileOfADifferingPair) {
  const QDateTime old = QDateTime::currentDateTime().addDays(-2);
  const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
  Write(Left(), "a.txt", "1", old);
  Write(Right(), "a.txt", "22", recent);
  Write(Left(), "b.txt", "333", recent);
  Write(Right(), "b.txt", "4", old);
  Write(Left(), "c.txt", "5", old);
  Write(Right(), "c.txt", "6", recent);  // equal sizes: no mark whatever the times
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"a.txt|a.txt new|3", "b.txt new|b.txt|3", "c.txt|c.txt|0"}));
  EXPECT_EQ(result.Paths, QStringList({"a.txt", "b.txt", "c.txt"}));
}

TEST_F(FolderTreesTest, NamesDifferingOnlyInCaseAreOneEntryInTheLeftSpelling) {
  Write(Left(), "a.txt", "same");
  Write(Right(), "A.TXT", "same");
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"a.txt|a.txt|0"}));
}

// The row order in a locale: its collation, without regard to case.
struct TOrderCase {
  const char* Name;
  QLocale Locale;
  QStringList Files;
  QStringList Rows;
};

void PrintTo(const TOrderCase& c, std::ostream* out) { *out << c.Name; }

class FolderOrderTest : public FolderTreesTest, public ::testing::WithParamInterface<TOrderCase> {
protected:
  void TearDown() override { QLocale::setDefault(FLocale); }
  const QLocale FLocale;
};

TEST_P(FolderOrderTest, IgnoresCaseAndFollowsTheLocale) {
  const TOrderCase& c = GetParam();
  QLocale::setDefault(c.Locale);
  for (const QString& file : c.Files) Write(Left(), file, "x");
  EXPECT_EQ(CompareFolderTrees(Left(), Right()).Paths, c.Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FolderOrderTest,
    ::testing::Values(
        // The C locale's collation compares code points, capitals first.
        TOrderCase{"C", QLocale::c(), {"B.txt", "a.txt", "C.txt", "b2.txt", "sub/D.txt", "sub/c.txt"},
                   {"a.txt", "B.txt", "b2.txt", "C.txt", "sub/c.txt", "sub/D.txt"}},
        TOrderCase{"English", QLocale(QLocale::English), {"B.txt", "a.txt", "C.txt", "b2.txt"},
                   {"a.txt", "B.txt", "b2.txt", "C.txt"}},
        // German collation puts Ä beside A; code points put it after Z.
        TOrderCase{"German", QLocale(QLocale::German), {"b.txt", "Ä.txt", "a.txt", "Z.txt"},
                   {"a.txt", "Ä.txt", "b.txt", "Z.txt"}},
        TOrderCase{"CWithUmlaut", QLocale::c(), {"b.txt", "Ä.txt", "a.txt", "Z.txt"},
                   {"a.txt", "b.txt", "Z.txt", "Ä.txt"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FolderTreesTest, AFileAgainstAFolderOfTheSameName) {
  Write(Left(), "thing", "file");
  Write(Right(), "thing/inner.txt", "x");
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"thing||1", "|thing/inner.txt|2"}));
}

TEST_F(FolderTreesTest, HiddenFilesCountAndEmptyFoldersDoNot) {
  Write(Left(), ".hidden", "h");
  QDir(Left()).mkpath(QStringLiteral("empty/deeper"));
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{".hidden||1"}));
}

TEST_F(FolderTreesTest, CountsFilesPerSideNotRows) {
  Write(Left(), "a", "1");
  Write(Left(), "b", "1");
  Write(Right(), "b", "1");
  Write(Right(), "c", "1");
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(result.Items.size(), 3);
  EXPECT_EQ(result.LeftFileCount, 2);
  EXPECT_EQ(result.RightFileCount, 2);
}

TEST_F(FolderTreesTest, TwoEmptyFoldersGiveNoRows) {
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_TRUE(result.Items.isEmpty());
}

TEST_F(FolderTreesTest, ALinkBackIntoTheTreeIsListedOnce) {
  Write(Left(), "sub/file.txt", "x");
  ASSERT_TRUE(QFile::link(Left(), Left() + QStringLiteral("/sub/loop")));
  ASSERT_TRUE(QFile::link(Left() + QStringLiteral("/sub"), Left() + QStringLiteral("/sub-link")));
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  // The link to a sibling folder is followed; the link back to the root is not.
  EXPECT_EQ(result.Paths, QStringList({"sub-link/file.txt", "sub/file.txt"}));
}

TEST_F(FolderTreesTest, ADanglingLinkIsAFileWithoutSize) {
  ASSERT_TRUE(QFile::link(FDir.filePath(QStringLiteral("nowhere")), Left() + QStringLiteral("/dangling")));
  ASSERT_TRUE(QFile::link(FDir.filePath(QStringLiteral("nowhere")), Right() + QStringLiteral("/dangling")));
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"dangling|dangling|3"}));
}

TEST_F(FolderTreesTest, AnUnreadableFolderContributesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  Write(Left(), "locked/secret.txt", "x");
  Write(Left(), "open.txt", "x");
  QFile::setPermissions(Left() + QStringLiteral("/locked"), QFileDevice::Permissions());
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  QFile::setPermissions(Left() + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner);
  EXPECT_EQ(result.Paths, QStringList({"open.txt"}));
}

// Same-size pairs with the content check on and off: the kind of the one row.
struct TContentCase {
  const char* Name;
  QByteArray Left;
  QByteArray Right;
  TDiffKind BySize;
  TDiffKind ByBytes;
};

void PrintTo(const TContentCase& c, std::ostream* out) { *out << c.Name; }

class FolderContentTest : public FolderTreesTest, public ::testing::WithParamInterface<TContentCase> {};

TEST_P(FolderContentTest, ComparesTheBytesOfSameSizeFilesOnlyWhenAsked) {
  const TContentCase& c = GetParam();
  Write(Left(), "f.dat", c.Left);
  Write(Right(), "f.dat", c.Right);
  EXPECT_EQ(CompareFolderTrees(Left(), Right()).Items.value(0).Kind, c.BySize);
  EXPECT_EQ(CompareFolderTrees(Left(), Right(), true).Items.value(0).Kind, c.ByBytes);
}

// Larger than the blocks the files are read in, so that a difference in a later block counts.
const QByteArray kLong = QByteArray(100000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderContentTest,
    ::testing::Values(TContentCase{"SameBytes", "abc", "abc", dkEqual, dkEqual},
                      TContentCase{"OtherBytes", "abc", "abd", dkEqual, dkDifferent},
                      TContentCase{"BothEmpty", "", "", dkEqual, dkEqual},
                      TContentCase{"LongAndSame", kLong, kLong, dkEqual, dkEqual},
                      TContentCase{"DifferingInTheLastByte", kLong, QByteArray(kLong).replace(99999, 1, "b"), dkEqual,
                                   dkDifferent},
                      TContentCase{"OtherSizes", "abc", "abcd", dkDifferent, dkDifferent}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FolderTreesTest, TheContentCheckReadsEachTreesOwnFile) {
  // Names that differ in case, and names that are no UTF-8, are found under their own spelling.
  Write(Left(), "a.txt", "same");
  Write(Right(), "A.TXT", "same");
  for (const QString& root : {Left(), Right()}) {
    FILE* file = std::fopen((QFile::encodeName(root) + "/odd\xff.txt").constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("1234", file);
    std::fclose(file);
  }
  const TFolderComparison result = CompareFolderTrees(Left(), Right(), true);
  ASSERT_EQ(result.Items.size(), 2);
  for (const TDiffItem& item : result.Items) EXPECT_EQ(item.Kind, dkEqual);
}

TEST_F(FolderTreesTest, AFileThatCannotBeReadMakesItsPairDifferent) {
  // Named pipes of size 0 on both sides: equal by size, and never waited on for bytes.
  for (const QString& root : {Left(), Right()})
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);
  EXPECT_EQ(CompareFolderTrees(Left(), Right()).Items.value(0).Kind, dkEqual);
  EXPECT_EQ(CompareFolderTrees(Left(), Right(), true).Items.value(0).Kind, dkDifferent);
  if (::geteuid() == 0) return;  // permission bits do not stop root
  Write(Left(), "locked.txt", "same");
  Write(Right(), "locked.txt", "same");
  QFile::setPermissions(Left() + QStringLiteral("/locked.txt"), QFileDevice::Permissions());
  EXPECT_EQ(CompareFolderTrees(Left(), Right(), true).Items.value(0).Kind, dkDifferent);
}

TEST_F(FolderTreesTest, ARowsPairNamesBothFilesInTheirOwnSpelling) {
  Write(Left(), "sub/a.txt", "1");
  Write(Right(), "SUB/A.txt", "1");
  Write(Left(), "only.txt", "1");
  const TFolderComparison result = CompareFolderTrees(Left(), Right() + QLatin1Char('/'));
  const std::optional<TFolderPair> pair = PairOfRow(result, 1);
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->LeftRoot, Left());
  EXPECT_EQ(pair->RightRoot, Right() + QLatin1Char('/'));
  EXPECT_EQ(pair->RelativePath, QStringLiteral("sub/a.txt"));
  EXPECT_EQ(pair->LeftPath, Left() + QStringLiteral("/sub/a.txt"));
  EXPECT_EQ(pair->RightPath, Right() + QStringLiteral("/SUB/A.txt"));
  EXPECT_FALSE(PairOfRow(result, 0).has_value());  // only.txt: left only
  EXPECT_FALSE(PairOfRow(result, 2).has_value());
}

TEST_F(FolderTreesTest, NamesBeyondTheBasicPlaneAreShownAsTheyAre) {
  // U+1F480's second surrogate half lies where the stand-ins for non-UTF-8 bytes do.
  const QString name = QString::fromUcs4(U"\U0001F480.txt");
  Write(Left(), name, "x");
  EXPECT_EQ(CompareFolderTrees(Left(), Right()).Paths, QStringList({name}));
}

TEST(FileSizeOfTest, IsMinusOneForMissingFilesAndFolders) {
  QTemporaryDir dir;
  EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("missing"))), -1);
  EXPECT_EQ(FileSizeOf(dir.path()), -1);
}

}  // namespace
