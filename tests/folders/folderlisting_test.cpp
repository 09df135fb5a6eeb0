#include "extract/unreadablefile.h"
#include "folders/folderlisting.h"
#include "folders/twofolders.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace {

TEST_F(FolderTreesTest, PairsFilesByPathAndComparesTheirSizesAndTimes) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  Write(Left(), "same.txt", "abc", time);
  Write(Right(), "same.txt", "xyz", time);  // equal size and time, other content: equal unread
  Write(Left(), "sub/only-left.txt", "1");
  Write(Right(), "sub/only-right.txt", "2");
  Write(Left(), "sized.txt", "12", time);
  Write(Right(), "sized.txt", "123", time);  // equal times: no mark
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"same.txt|same.txt|0", "sized.txt|sized.txt|3",
                                                    "sub/only-left.txt||1", "|sub/only-right.txt|2"}));
  EXPECT_EQ(result.LeftFileCount, 3);
  EXPECT_EQ(result.RightFileCount, 3);
}

TEST_F(FolderTreesTest, MarksTheLaterFileOfADifferingPair) {
  const QDateTime old = QDateTime::currentDateTime().addDays(-2);
  const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
  Write(Left(), "a.txt", "1", old);
  Write(Right(), "a.txt", "22", recent);
  Write(Left(), "b.txt", "333", recent);
  Write(Right(), "b.txt", "4", old);
  Write(Left(), "c.txt", "5", old);
  Write(Right(), "c.txt", "6", recent);  // equal sizes, other times: the bytes decide
  Write(Left(), "d.txt", "7", old);
  Write(Right(), "d.txt", "7", recent);  // the same bytes: equal, no mark
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"a.txt|a.txt new|3", "b.txt new|b.txt|3", "c.txt|c.txt new|3",
                                                    "d.txt|d.txt|0"}));
  EXPECT_EQ(result.Paths, QStringList({"a.txt", "b.txt", "c.txt", "d.txt"}));
}

// On a file system that tells them apart, names that differ only in case are files of their own:
// a changed one is never hidden behind an unchanged twin.
TEST_F(FolderTreesTest, CaseTwinsAreRowsOfTheirOwn) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);  // one time: no "new" mark
  Write(Left(), "readme", "changed", time);
  Write(Right(), "readme", "old", time);
  Write(Left(), "README", "same");
  Write(Right(), "README", "same");
  Write(Left(), "a.txt", "same");
  Write(Right(), "A.TXT", "same");
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"|A.TXT|2", "a.txt||1", "README|README|0", "readme|readme|3"}));
  EXPECT_EQ(result.DifferentRows(), 3);
}

TTreeListing Listing(const QStringList& paths, bool caseInsensitive) {
  TTreeListing listing;
  for (const QString& path : paths) listing.Entries.append({path, ekFile, {4, 0}, {}, {}, false, {}});
  listing.CaseInsensitive = caseInsensitive;
  return listing;
}

// Where a tree's file system ignores case, names pair up without regard to case, in the left
// tree's spelling; twins of the other tree then pair only by their exact spelling.
TEST_F(FolderTreesTest, ACaseInsensitiveTreePairsNamesWithoutRegardToCase) {
  const auto rows = [](const QStringList& left, bool leftIgnores, const QStringList& right, bool rightIgnores) {
    return Rows(CompareTreeListings(QStringLiteral("/l"), Listing(left, leftIgnores), QStringLiteral("/r"),
                                    Listing(right, rightIgnores)));
  };
  EXPECT_EQ(rows({"a.txt"}, true, {"A.TXT"}, false), (std::vector<std::string>{"a.txt|a.txt|0"}));
  EXPECT_EQ(rows({"Sub/A.txt"}, false, {"sub/a.TXT"}, true), (std::vector<std::string>{"Sub/A.txt|Sub/A.txt|0"}));
  EXPECT_EQ(rows({"Readme"}, true, {"readme", "README"}, false),
            (std::vector<std::string>{"|README|2", "Readme||1", "|readme|2"}));
  EXPECT_EQ(rows({"README"}, true, {"readme", "README"}, false),
            (std::vector<std::string>{"README|README|0", "|readme|2"}));
  EXPECT_EQ(rows({"a.txt"}, false, {"A.TXT"}, false), (std::vector<std::string>{"|A.TXT|2", "a.txt||1"}));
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
                   {"a.txt", "B.txt", "b2.txt", "C.txt", "sub", "sub/c.txt", "sub/D.txt"}},
        TOrderCase{"English", QLocale(QLocale::English), {"B.txt", "a.txt", "C.txt", "b2.txt"},
                   {"a.txt", "B.txt", "b2.txt", "C.txt"}},
        // German collation puts Ä beside A; code points put it after Z.
        TOrderCase{"German", QLocale(QLocale::German), {"b.txt", "Ä.txt", "a.txt", "Z.txt"},
                   {"a.txt", "Ä.txt", "b.txt", "Z.txt"}},
        TOrderCase{"CWithUmlaut", QLocale::c(), {"b.txt", "Ä.txt", "a.txt", "Z.txt"},
                   {"a.txt", "b.txt", "Z.txt", "Ä.txt"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file and a folder of one name are two rows, each on its own side.
TEST_F(FolderTreesTest, AFileAgainstAFolderOfTheSameName) {
  Write(Left(), "thing", "file");
  Write(Right(), "thing/inner.txt", "x");
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"thing||1", "|thing|2", "|thing/inner.txt|2"}));
  EXPECT_EQ(FolderCellText(result, 1, 1), QStringLiteral("thing/"));
}

// As `diff -r` says "Only in": a folder on one side only is a row that differs, empty or not; a
// folder on both sides is no row of its own.
TEST_F(FolderTreesTest, AFolderOnOneSideOnlyIsARow) {
  Write(Left(), ".hidden", "h");
  QDir(Left()).mkpath(QStringLiteral("empty/deeper"));
  QDir(Right()).mkpath(QStringLiteral("both/inner"));
  QDir(Left()).mkpath(QStringLiteral("both/inner"));
  QDir(Right()).mkpath(QStringLiteral("both/right-only"));
  Write(Right(), "full/file.txt", "x");
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(Rows(result), (std::vector<std::string>{".hidden||1", "|both/right-only|2", "empty||1", "empty/deeper||1",
                                                    "|full|2", "|full/file.txt|2"}));
  EXPECT_EQ(result.LeftFileCount, 1) << "folders are no files";
  EXPECT_EQ(result.RightFileCount, 1);
  EXPECT_EQ(result.DifferentRows(), 6);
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
  QDir(Left()).mkpath(QStringLiteral("a/b"));
  QDir(Right()).mkpath(QStringLiteral("a/b"));
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_TRUE(result.Items.isEmpty());
}

// Every folder is listed once, under its own path: a link to a folder listed already, back into
// the tree or beside it, is one row naming the link and its target, whichever name comes first.
// A link to a folder outside the compared one is a row naming its target and is not walked.
TEST_F(FolderTreesTest, ALinkToAListedFolderIsOneRow) {
  for (const QString& root : {Left(), Right()}) {
    Write(root, "sub/file.txt", "x");
    Write(root, "outside/o.txt", "x");
  }
  ASSERT_TRUE(QFile::link(Left(), Left() + QStringLiteral("/sub/loop")));
  ASSERT_TRUE(QFile::link(QStringLiteral("sub"), Left() + QStringLiteral("/a-link")));
  ASSERT_TRUE(QFile::link(QStringLiteral("sub"), Left() + QStringLiteral("/z-link")));
  const QString outside = FDir.filePath(QStringLiteral("elsewhere"));
  Write(outside, "e.txt", "x");
  ASSERT_TRUE(QFile::link(outside, Left() + QStringLiteral("/beside")));
  ASSERT_TRUE(QFile::link(QStringLiteral("/"), Left() + QStringLiteral("/machine")));
  ASSERT_TRUE(QFile::link(QStringLiteral("../../elsewhere"), Left() + QStringLiteral("/sub/up")));
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(result.Paths, QStringList({"a-link", "beside", "machine", "outside/o.txt", "sub/file.txt", "sub/loop",
                                       "sub/up", "z-link"}));
  EXPECT_EQ(FolderCellText(result, 0, 0), QStringLiteral("a-link -> sub"));
  EXPECT_EQ(FolderCellText(result, 0, 1), QString());
  EXPECT_EQ(FolderCellText(result, 1, 0), QStringLiteral("beside -> ") + outside);
  EXPECT_EQ(FolderCellText(result, 2, 0), QStringLiteral("machine -> /"));
  EXPECT_EQ(FolderCellText(result, 6, 0), QStringLiteral("sub/up -> ../../elsewhere"));
}

// Links are compared by their targets, whether anything is there or not.
struct TLinkCase {
  const char* Name;
  const char* LeftTarget;   // nullptr: a file holding "abc" instead of a link
  const char* RightTarget;
  TDiffKind Kind;
};

void PrintTo(const TLinkCase& c, std::ostream* out) { *out << c.Name; }

class FolderLinkTest : public FolderTreesTest, public ::testing::WithParamInterface<TLinkCase> {};

TEST_P(FolderLinkTest, ComparesLinksByTheirTargets) {
  const TLinkCase& c = GetParam();
  for (const auto& [root, target] : {std::pair{Left(), c.LeftTarget}, std::pair{Right(), c.RightTarget}}) {
    Write(root, "abc.txt", "abc");
    Write(root, "xyz.txt", "abc");
    Write(root, "other.txt", "xyz");
    // A time of its own: the bytes decide, not one time that the files happen to share.
    if (target) ASSERT_TRUE(QFile::link(QString::fromUtf8(target), root + QStringLiteral("/entry")));
    else Write(root, "entry", "abc", QDateTime::currentDateTime().addDays(-1));
  }
  for (const bool contents : {false, true}) {
    const TFolderComparison result = CompareFolderTrees(Left(), Right(), contents);
    const qsizetype row = result.Paths.indexOf(QStringLiteral("entry"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(result.Items[row].Kind, c.Kind) << "contents " << contents;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLinkTest,
    ::testing::Values(TLinkCase{"SameDanglingTarget", "nowhere", "nowhere", dkEqual},
                      TLinkCase{"OtherDanglingTarget", "nowhere", "elsewhere", dkDifferent},
                      TLinkCase{"SameFileTarget", "abc.txt", "abc.txt", dkEqual},
                      TLinkCase{"TargetsWithTheSameBytes", "abc.txt", "xyz.txt", dkDifferent},
                      // A link against a file: what the link leads to is compared (git difftool -d).
                      TLinkCase{"ALinkAgainstTheSameBytes", "abc.txt", nullptr, dkEqual},
                      TLinkCase{"ALinkAgainstOtherBytes", "other.txt", nullptr, dkDifferent},
                      TLinkCase{"ADanglingLinkAgainstAFile", "nowhere", nullptr, dkDifferent},
                      TLinkCase{"ALinkToAFolderAgainstAFile", ".", nullptr, dkDifferent},
                      TLinkCase{"SameListedFolder", ".", ".", dkEqual}),
    [](const auto& info) { return std::string(info.param.Name); });

// A tree of 25 folders, each holding a file and two links to the next: every link names a folder
// listed already, so the rows grow with the links, not with the paths through them.
TEST_F(FolderTreesTest, LinksFanningOutOverTwentyFiveLevelsAreOneRowEach) {
  constexpr int kLevels = 25;
  for (const QString& root : {Left(), Right()}) {
    for (int level = 0; level < kLevels; ++level) {
      const QString folder = root + QStringLiteral("/f%1").arg(level, 2, 10, QLatin1Char('0'));
      Write(folder, "file.txt", "x");
      for (const char* name : {"a", "b"})
        ASSERT_TRUE(QFile::link(QStringLiteral("../f%1").arg(level + 1, 2, 10, QLatin1Char('0')),
                                folder + QLatin1Char('/') + QLatin1String(name)));
    }
  }
  QElapsedTimer timer;
  timer.start();
  const TFolderComparison result = CompareFolderTrees(Left(), Right());
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_EQ(result.Items.size(), 3 * kLevels);
  EXPECT_EQ(result.DifferentRows(), 0);
}

// A folder or file that cannot be read is a row of its own that differs, with the reason; the
// rest of the tree is listed as usual.
TEST_F(FolderTreesTest, AnEntryThatCannotBeReadIsADifferingRowWithTheReason) {
  for (const QString& root : {Left(), Right()}) {
    Write(root, "locked/secret.txt", "x");
    Write(root, "open.txt", "x");
    Write(root, "sealed.txt", "x");
  }
  for (const char* locked : {"/locked", "/sealed.txt"}) ASSERT_TRUE(unreadable::MakeUnreadable(Left() + locked));
  TFolderComparison result;
  {
    const unreadable::TPermissionsHonoured honoured;
    result = CompareFolderTrees(Left(), Right());
  }
  for (const char* locked : {"/locked", "/sealed.txt"})
    QFile::setPermissions(Left() + locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"locked|locked|3", "|locked/secret.txt|2", "open.txt|open.txt|0",
                                                    "sealed.txt|sealed.txt|3"}));
  const QString reason = QString::fromLocal8Bit(std::strerror(EACCES));
  EXPECT_EQ(FolderCellText(result, 0, 0), QStringLiteral("locked (cannot be read: %1)").arg(reason));
  EXPECT_EQ(FolderCellText(result, 0, 1), QStringLiteral("locked/"));
  EXPECT_EQ(FolderCellText(result, 3, 0), QStringLiteral("sealed.txt (cannot be read: %1)").arg(reason));
  EXPECT_EQ(FolderCellText(result, 3, 1), QStringLiteral("sealed.txt"));
  EXPECT_EQ(result.LeftFileCount, 3);
}

// Same-size pairs with the content check on and off: the kind of the one row when the two files
// have one modification time (size and time decide) and when their times differ (the bytes do),
// and with the check on.
struct TContentCase {
  const char* Name;
  QByteArray Left;
  QByteArray Right;
  TDiffKind BySizeAndTime;
  TDiffKind ByBytes;
};

void PrintTo(const TContentCase& c, std::ostream* out) { *out << c.Name; }

class FolderContentTest : public FolderTreesTest, public ::testing::WithParamInterface<TContentCase> {};

TEST_P(FolderContentTest, ReadsTheBytesOfSameSizeFilesWhoseTimesDifferOrWhenAsked) {
  const TContentCase& c = GetParam();
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  Write(Left(), "f.dat", c.Left, time);
  Write(Right(), "f.dat", c.Right, time);
  const TFolderComparison byTimes = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(byTimes.Items.value(0).Kind, c.BySizeAndTime);
  EXPECT_EQ(byTimes.PairsRead, 0);
  const TFolderComparison always = CompareFolderTrees(Left(), Right(), true);
  EXPECT_EQ(always.Items.value(0).Kind, c.ByBytes);
  EXPECT_EQ(always.PairsRead, c.Left.size() == c.Right.size() ? 1 : 0);
  Write(Right(), "f.dat", c.Right, time.addSecs(1));
  const TFolderComparison otherTimes = CompareFolderTrees(Left(), Right());
  EXPECT_EQ(otherTimes.Items.value(0).Kind, c.ByBytes);
  EXPECT_EQ(otherTimes.PairsRead, c.Left.size() == c.Right.size() ? 1 : 0);
}

// The status line says how files of one size were compared.
TEST_F(FolderTreesTest, TheStatusLineSaysHowFilesWereCompared) {
  Write(Left(), "a", "1", QDateTime::currentDateTime().addDays(-1));
  Write(Right(), "a", "2");
  EXPECT_TRUE(FolderStatusText(CompareFolderTrees(Left(), Right()))
                  .endsWith(QStringLiteral("Files of equal size and time count as equal; 1 of equal size and other "
                                           "times were compared by contents.")));
  EXPECT_TRUE(FolderStatusText(CompareFolderTrees(Left(), Right(), true))
                  .endsWith(QStringLiteral("Files of equal size were compared by contents.")));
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
                      TContentCase{"OneWholeBlock", QByteArray(32768, 'c'), QByteArray(32768, 'c'), dkEqual, dkEqual},
                      TContentCase{"TwoWholeBlocksDifferingInTheLastByte", QByteArray(65536, 'c'),
                                   QByteArray(65535, 'c') + 'd', dkEqual, dkDifferent},
                      TContentCase{"OtherSizes", "abc", "abcd", dkDifferent, dkDifferent}),
    [](const auto& info) { return std::string(info.param.Name); });

// Many folders holding files of the same names, read on several threads at once: each pair is
// compared with its own partner, never with the file of that name in a folder read just before.
TEST_F(FolderTreesTest, TheContentCheckReadsEachPairInItsOwnFolder) {
  const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
  std::vector<std::string> expected;
  for (int folder = 0; folder < 40; ++folder) {
    for (int file = 0; file < 5; ++file) {
      const QString path = QStringLiteral("d%1/f%2.txt").arg(folder, 2, 10, QLatin1Char('0')).arg(file);
      const QByteArray content = QByteArray::number(folder * 10 + file).rightJustified(8, '0');
      const bool differs = (folder * 5 + file) % 7 == 3;
      Write(Left(), path, content, yesterday);
      Write(Right(), path, differs ? content.chopped(1) + 'x' : content);
      const std::string row = path.toStdString() + '|' + path.toStdString();
      expected.push_back(differs ? row + " new|" + std::to_string(dkDifferent) : row + '|' + std::to_string(dkEqual));
    }
  }
  std::sort(expected.begin(), expected.end());
  for (const bool always : {false, true}) {
    const TFolderComparison result = CompareFolderTrees(Left(), Right(), always);
    std::vector<std::string> rows = Rows(result);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected) << "every pair read: " << always;
    EXPECT_EQ(result.PairsRead, 200);
  }
}

TEST_F(FolderTreesTest, TheContentCheckReadsEachTreesOwnFile) {
  // Names that differ in case (paired as on a file system that ignores case), and names that are
  // no UTF-8, are found under their own spelling.
  Write(Left(), "a.txt", "same");
  Write(Right(), "A.TXT", "same");
  for (const QString& root : {Left(), Right()}) {
    FILE* file = std::fopen((QFile::encodeName(root) + "/odd\xff.txt").constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("1234", file);
    std::fclose(file);
  }
  TTreeListing left = ListTree(Left());
  left.CaseInsensitive = true;
  const TFolderComparison result = CompareTreeListings(Left(), left, Right(), ListTree(Right()), true);
  ASSERT_EQ(result.Items.size(), 2);
  for (const TDiffItem& item : result.Items) EXPECT_EQ(item.Kind, dkEqual);
}

TEST_F(FolderTreesTest, AFileThatCannotBeReadMakesItsPairDifferent) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  Write(Left(), "locked.txt", "same");
  Write(Right(), "locked.txt", "same");
  QFile::setPermissions(Left() + QStringLiteral("/locked.txt"), QFileDevice::Permissions());
  EXPECT_EQ(CompareFolderTrees(Left(), Right(), true).Items.value(0).Kind, dkDifferent);
}

// A file's type is part of it: a named pipe, a socket or a device is never opened and never equal
// to a regular file (an empty one included); two of one type are equal (devices by their numbers).
TEST_F(FolderTreesTest, SpecialFilesAreComparedByTheirTypeAndNeverOpened) {
  const auto make = [](const QString& path, mode_t mode, dev_t device = 0) {
    return ::mknod(QFile::encodeName(path).constData(), mode | 0600, device) == 0;
  };
  for (const QString& root : {Left(), Right()}) ASSERT_TRUE(make(root + QStringLiteral("/pipes"), S_IFIFO));
  ASSERT_TRUE(make(Left() + QStringLiteral("/pipe-or-file"), S_IFIFO));
  Write(Right(), "pipe-or-file", "");
  ASSERT_TRUE(make(Left() + QStringLiteral("/pipe-or-socket"), S_IFIFO));
  ASSERT_TRUE(make(Right() + QStringLiteral("/pipe-or-socket"), S_IFSOCK));
  // A link to a pipe against an empty file: the pipe is not waited on either.
  ASSERT_TRUE(QFile::link(QStringLiteral("pipes"), Left() + QStringLiteral("/to-pipe")));
  Write(Right(), "to-pipe", "");
  const bool devices = ::geteuid() == 0;  // only root makes device nodes
  if (devices) {
    for (const QString& root : {Left(), Right()}) ASSERT_TRUE(make(root + QStringLiteral("/null"), S_IFCHR, makedev(1, 3)));
    ASSERT_TRUE(make(Left() + QStringLiteral("/zero"), S_IFCHR, makedev(1, 5)));
    ASSERT_TRUE(make(Right() + QStringLiteral("/zero"), S_IFCHR, makedev(1, 3)));
  }
  for (const bool contents : {false, true}) {
    const TFolderComparison result = CompareFolderTrees(Left(), Right(), contents);
    const auto kind = [&](const char* path) { return result.Items.value(result.Paths.indexOf(QLatin1String(path))).Kind; };
    EXPECT_EQ(kind("pipes"), dkEqual);
    EXPECT_EQ(kind("pipe-or-file"), dkDifferent);
    EXPECT_EQ(kind("pipe-or-socket"), dkDifferent);
    EXPECT_EQ(kind("to-pipe"), dkDifferent);
    EXPECT_EQ(FolderCellText(result, result.Paths.indexOf(QStringLiteral("pipes")), 0), QStringLiteral("pipes (named pipe)"));
    EXPECT_FALSE(PairOfRow(result, result.Paths.indexOf(QStringLiteral("pipe-or-file"))).has_value()) << "never opened";
    if (!devices) continue;
    EXPECT_EQ(kind("null"), dkEqual);
    EXPECT_EQ(kind("zero"), dkDifferent);
    EXPECT_EQ(FolderCellText(result, result.Paths.indexOf(QStringLiteral("zero")), 0),
              QStringLiteral("zero (character device 1,5)"));
  }
}

TEST_F(FolderTreesTest, ARowsPairNamesBothFilesInTheirOwnSpelling) {
  const TFolderComparison result = CompareTreeListings(Left(), Listing({"sub/a.txt", "only.txt"}, false),
                                                       Right() + QLatin1Char('/'), Listing({"SUB/A.txt"}, true));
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
