// Filters applied while the trees are listed: exclude patterns, hidden entries, .gitignore files.

#include "extract/unreadablefile.h"
#include "folders/folderlisting.h"
#include "folders/twofolders.h"

#include <gtest/gtest.h>

namespace {

using TRows = std::vector<std::string>;

class FolderFilterTest : public FolderTreesTest {
protected:
  TRows Compare(const TFolderFilter& filter) { return FolderTreesTest::Rows(CompareFolderTrees(Left(), Right(), false, filter)); }
};

TEST_F(FolderFilterTest, PatternsLeaveOutNamesAtAnyDepthAndAnchoredPaths) {
  for (const QString& root : {Left(), Right()}) Write(root, "src/a.c", "c");
  Write(Left(), ".git/config", "x");
  Write(Left(), "src/a.o", "o");
  Write(Left(), "src/keep.o", "o");
  Write(Left(), "build/out.bin", "b");
  Write(Left(), "sub/build/kept.bin", "b");
  Write(Right(), "src/__pycache__/a.pyc", "p");
  EXPECT_EQ(Compare({{".git", "*.o", "!keep.o", "/build/", "__pycache__"}}),
            (TRows{"src/a.c|src/a.c|0", "src/keep.o||1", "sub||1", "sub/build||1", "sub/build/kept.bin||1"}));
  EXPECT_EQ(Compare({}).size(), 12u) << "no filter: every file, and the folders on one side only";
}

// A folder left out is not read: one that cannot be read gives no row.
TEST_F(FolderFilterTest, AFolderLeftOutIsNotRead) {
  Write(Left(), "node_modules/x.js", "x");
  Write(Left(), "main.js", "x");
  ASSERT_TRUE(unreadable::MakeUnreadable(Left() + QStringLiteral("/node_modules")));
  TRows filtered, unfiltered;
  {
    const unreadable::TPermissionsHonoured honoured;
    filtered = Compare({{"node_modules"}});
    unfiltered = Compare({});
  }
  QFile::setPermissions(Left() + QStringLiteral("/node_modules"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(filtered, (TRows{"main.js||1"}));
  EXPECT_EQ(unfiltered, (TRows{"main.js||1", "node_modules||1"}));
}

TEST_F(FolderFilterTest, HiddenEntriesCanBeLeftOut) {
  for (const QString& root : {Left(), Right()}) Write(root, "visible.txt", "v");
  Write(Left(), ".hidden", "h");
  Write(Right(), ".config/settings", "s");
  Write(Right(), "sub/.cache", "c");
  TFolderFilter filter;
  filter.ShowHidden = false;
  // sub holds nothing else: on the right only, it is a row.
  EXPECT_EQ(Compare(filter), (TRows{"|sub|2", "visible.txt|visible.txt|0"}));
  EXPECT_EQ(Compare({}).size(), 6u);
}

// The rules of either tree's .gitignore files leave entries out of both trees: a file that one
// tree's rules leave out is not shown as present on the other side only.
TEST_F(FolderFilterTest, GitignoreRulesOfEitherTreeApplyToBoth) {
  Write(Left(), ".gitignore", "*.log\n!keep.log\n# a comment\n");
  Write(Right(), ".gitignore", "*.log\n!keep.log\n# a comment\n");
  Write(Left(), "sub/.gitignore", "/gen/\n");
  for (const QString& root : {Left(), Right()}) {
    Write(root, "a.log", "1");
    Write(root, "keep.log", "1");
    Write(root, "sub/gen/made.c", "1");
    Write(root, "gen/kept.c", "1");
  }
  Write(Right(), "right-only.log", "1");
  Write(Right(), "sub/gen/also.c", "1");  // right has no sub/.gitignore: left's rules leave it out
  TFolderFilter filter;
  filter.UseGitignore = true;
  EXPECT_EQ(Compare(filter), (TRows{".gitignore|.gitignore|0", "gen/kept.c|gen/kept.c|0", "keep.log|keep.log|0",
                                   "sub/.gitignore||1"}));
  filter.UseGitignore = false;
  EXPECT_EQ(Compare(filter).size(), 8u);
}

}  // namespace
