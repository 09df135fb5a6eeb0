// The folder comparison's model: the filter it lists with, the file pairs of the tree's nodes,
// walking its differences in the tree's order, and the actions with their undo history.

#include "workspace/foldercomparison.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Places a left and a right folder inside one temporary folder and compares them with a single
// model.
class FolderComparisonModelTest : public ::testing::Test {
protected:
  // Side 0 is the left folder; any other value gives the right one.
  QString Root(int side) const { return FDir.filePath(side == 0 ? QStringLiteral("left") : QStringLiteral("right")); }
  void Write(int side, const QString& relative, const QByteArray& content) {
    const QString path = Root(side) + QLatin1Char('/') + relative;
    // Creates any missing parent folders first, so a nested path such as sub/.git/config can be
    // written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QByteArray Read(int side, const QString& relative) const {
    QFile file(Root(side) + QLatin1Char('/') + relative);
    // A file that cannot be opened reads as the text (missing), which the tests use to check that
    // a file is gone.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }
  void Compare() { Model.Compare(Root(0), Root(1)); }
  int Node(const QString& path) const {
    // A path without a node fails the test without stopping it, and the negative value is still
    // returned.
    const int node = Model.NodeOf(path);
    EXPECT_GE(node, 0) << path.toStdString();
    return node;
  }
  // Negative nodes print as (none), so a walk that ends early reads plainly in a failed
  // comparison.
  QString PathOf(int node) const { return node < 0 ? QStringLiteral("(none)") : Model.Tree().Path(node); }

  QTemporaryDir FDir;
  TFolderComparisonModel Model;
};

TEST_F(FolderComparisonModelTest, TheFilterLeavesEntriesOutOfTheListingAndTheCounts) {
  Write(0, "keep.txt", "a");
  Write(1, "keep.txt", "bb");
  Write(0, "build/out.o", "o");
  Write(0, ".hidden", "h");
  Write(1, "sub/.git/config", "g");
  struct TCase {
    const char* Name;
    TFolderFilter Filter;
    QStringList Paths;
  };
  const TCase cases[] = {
      // A folder on one side only is a row, also when the filter left it empty.
      {"nothing left out", {{}, true, false}, {".hidden", "build", "build/out.o", "keep.txt", "sub", "sub/.git", "sub/.git/config"}},
      {"the default patterns", {DefaultExcludePatterns(), true, false}, {".hidden", "build", "keep.txt", "sub"}},
      {"hidden entries off", {{}, false, false}, {"build", "build/out.o", "keep.txt", "sub"}},
      {"a folder pattern", {{"build/"}, true, false}, {".hidden", "keep.txt", "sub", "sub/.git", "sub/.git/config"}},
  };
  // One model serves every case; each round sets the filter and then compares anew.
  for (const TCase& c : cases) {
    Model.SetFilter(c.Filter);
    Compare();
    EXPECT_EQ(Model.Listing().Paths, c.Paths) << c.Name;
  }
  // The counts come from the last case, the build/ pattern: keep.txt differs, .hidden is only
  // left, and sub, sub/.git and sub/.git/config are only right, which gives 1, 1 and 3.
  EXPECT_TRUE(Model.StatusText().contains(QStringLiteral("Different: 1, only left: 1, only right: 3.")))
      << Model.StatusText().toStdString();
}

TEST_F(FolderComparisonModelTest, PairsOfNodesNameBothFilesOrTheMissingOne) {
  Write(0, "both.txt", "l");
  Write(1, "both.txt", "r");
  Write(1, "sub/right.txt", "r");
  Compare();
  const std::optional<TFolderPair> both = Model.PairOfNode(Node("both.txt"));
  ASSERT_TRUE(both.has_value());
  // MissingSide is -1 when both files exist and 0 when the left one is absent; the missing side
  // still gets the path its file would have.
  EXPECT_EQ(both->MissingSide, -1);
  EXPECT_EQ(both->RightPath, Root(1) + QStringLiteral("/both.txt"));
  const std::optional<TFolderPair> alone = Model.PairOfNode(Node("sub/right.txt"));
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->MissingSide, 0);
  EXPECT_EQ(alone->LeftPath, Root(0) + QStringLiteral("/sub/right.txt"));
  EXPECT_EQ(alone->RightPath, Root(1) + QStringLiteral("/sub/right.txt"));
  EXPECT_EQ(alone->RelativePath, QStringLiteral("sub/right.txt"));
  EXPECT_FALSE(Model.PairOfNode(Node("sub")).has_value()) << "a folder is no pair";
  // A named pipe is never opened, nor written over from a file beside it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Root(1) + QStringLiteral("/pipe")).constData(), 0600), 0);
  Write(0, "pipe", "");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Root(1) + QStringLiteral("/only-pipe")).constData(), 0600), 0);
  Compare();
  EXPECT_FALSE(Model.PairOfNode(Node("pipe")).has_value());
  EXPECT_FALSE(Model.PairOfNode(Node("only-pipe")).has_value());
  EXPECT_FALSE(Model.PairOfNode(TFolderTree::kRoot).has_value());
  // The flat list's rows give the same pairs.
  EXPECT_EQ(Model.PairOfRow(Model.RowOf(QStringLiteral("sub/right.txt")))->LeftPath, alone->LeftPath);
}

// Differences are walked in the order of the tree's rows, equal ones passed by.
TEST_F(FolderComparisonModelTest, DifferencesAreWalkedInTheTreesOrder) {
  for (int side : {0, 1}) Write(side, "a/same.txt", "s");
  Write(0, "a/b/deep.txt", "x");
  Write(0, "a/c.txt", "x");
  Write(1, "a/c.txt", "yy");
  Write(1, "z.txt", "z");
  Compare();
  QStringList forward;
  // Folder a exists on both sides and a/same.txt is equal, so neither is visited; a/b is only on
  // the left and comes before its own file.
  for (int node = Model.DifferenceNode(TFolderTree::kRoot, true); node >= 0; node = Model.DifferenceNode(node, true))
    forward.append(PathOf(node));
  EXPECT_EQ(forward, QStringList({"a/b", "a/b/deep.txt", "a/c.txt", "z.txt"}));
  // Walking backwards from the root starts at the last difference, z.txt.
  EXPECT_EQ(PathOf(Model.DifferenceNode(TFolderTree::kRoot, false)), QStringLiteral("z.txt"));
  EXPECT_EQ(PathOf(Model.DifferenceNode(Node("a/same.txt"), false)), QStringLiteral("a/c.txt"));
  EXPECT_EQ(PathOf(Model.DifferenceNode(Node("a/b/deep.txt"), false)), QStringLiteral("a/b"));
  // Nothing lies before the first difference, so the backward walk ends with -1.
  EXPECT_EQ(Model.DifferenceNode(Node("a/b"), false), -1);
  // Hidden equal rows are passed by as well.
  Model.SetOnlyDifferences(true);
  EXPECT_EQ(PathOf(Model.DifferenceNode(Node("a/c.txt"), true)), QStringLiteral("z.txt"));
}

// Each action changes the entries without a new listing, and undoing takes the actions back
// newest first; a new listing ends the history.
TEST_F(FolderComparisonModelTest, ActionsChangeTheEntriesAndUndoNewestFirst) {
  Write(0, "new.txt", "n");
  Write(0, "both.txt", "left");
  Write(1, "both.txt", "right!");
  Compare();
  QSignalSpy changed(&Model, &TFolderComparisonModel::TreeChanged);
  QSignalSpy relisted(&Model, &TComparison::RowsChanged);
  EXPECT_FALSE(Model.CanUndo());

  // Both actions change the entries in place: each one fires TreeChanged once and none fires
  // RowsChanged.
  EXPECT_TRUE(Model.Copy(Model.PlanCopy({Node("new.txt")}, sdLeft), false).isEmpty());
  EXPECT_EQ(Read(1, "new.txt"), "n");
  const TRemovePlan remove = Model.PlanRemove({Node("both.txt")}, sdRight);
  EXPECT_EQ(remove.Paths, QStringList({"both.txt"}));
  EXPECT_TRUE(Model.Remove(remove).isEmpty());
  EXPECT_EQ(Read(1, "both.txt"), "(missing)");
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(relisted.count(), 0);
  // new.txt now has equal files on both sides and both.txt is only on the left, which gives 0
  // different and 1 only left.
  EXPECT_TRUE(Model.StatusText().contains(QStringLiteral("Different: 0, only left: 1, only right: 0.")))
      << Model.StatusText().toStdString();

  // The removal is the newest action, so it is undone first and puts both.txt back with its old
  // content right!.
  EXPECT_TRUE(Model.Undo().isEmpty());
  EXPECT_EQ(Read(1, "both.txt"), "right!");
  EXPECT_EQ(Read(1, "new.txt"), "n") << "the copy is undone second";
  EXPECT_TRUE(Model.Undo().isEmpty());
  EXPECT_EQ(Read(1, "new.txt"), "(missing)");
  EXPECT_FALSE(Model.CanUndo());
  // Back at the start: both.txt differs again and new.txt is only on the left.
  EXPECT_TRUE(Model.StatusText().contains(QStringLiteral("Different: 1, only left: 1, only right: 0.")));

  Model.Copy(Model.PlanCopy({Node("new.txt")}, sdLeft), false);
  ASSERT_TRUE(Model.CanUndo());
  Model.CompareAgain();
  EXPECT_FALSE(Model.CanUndo()) << "a new listing ends the history";
  EXPECT_EQ(Model.Listing().Paths, QStringList({"both.txt", "new.txt"}));
}

}  // namespace
