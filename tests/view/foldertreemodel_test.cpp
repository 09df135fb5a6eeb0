// The folder tree as an item model: its cells, showing only differences, and indexes that views
// keep (expanded folders, the selection) following their nodes through switches and changes.

#include "view/foldertreemodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QSignalSpy>

// Failures print texts readably.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

constexpr qint64 kTime = 1700000000000;  // 2023-11-14, in milliseconds

TFolderEntry File(const char* path, qint64 size, TEntryKind kind = ekFile, const char* detail = "") {
  return {QString::fromUtf8(path), kind, {size, kind == ekUnreadable ? 0 : kTime}, {}, QString::fromUtf8(detail), false, std::nullopt};
}

// a.txt equal; docs/guide.md different; docs/img/logo.png equal; docs/old.md left only; a link
// and a file the right cannot read.
TFolderComparison Comparison() {
  TTreeListing left, right;
  left.Entries = {File("a.txt", 1), File("docs/guide.md", 12345), File("docs/img/logo.png", 9), File("docs/old.md", 4),
                  File("link", 5, ekLink, "target.txt"), File("secret", 3)};
  right.Entries = {File("a.txt", 1), File("docs/guide.md", 7), File("docs/img/logo.png", 9),
                   File("link", 5, ekLink, "target.txt"), File("secret", -1, ekUnreadable, "Permission denied")};
  return CompareTreeListings(QStringLiteral("/l"), left, QStringLiteral("/r"), right);
}

class FolderTreeModelTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so the tester is already watching when this body hands
  // the model its tree. Tree is declared before Model, so the model is destroyed first and never
  // holds a destroyed tree.
  FolderTreeModelTest() { Model.SetTree(&Tree); }

  // Walks the path one segment at a time, comparing each child's name cell under the previous
  // match. If two siblings share a name, the last one wins. A missing segment returns an invalid
  // index. For example, "docs/img" finds docs at the top, then img under it, then moves to the
  // requested column.
  QModelIndex At(const QString& path, int column = fcName) const {
    QModelIndex index;
    for (const QString& name : path.split(QLatin1Char('/'))) {
      const QModelIndex parent = index;
      index = {};
      for (int row = 0; row < Model.rowCount(parent); ++row)
        if (Model.index(row, fcName, parent).data().toString() == name) index = Model.index(row, fcName, parent);
      if (!index.isValid()) return {};
    }
    return index.siblingAtColumn(column);
  }
  // Lists the name column of the parent's children in row order.
  QStringList Names(const QModelIndex& parent = {}) const {
    QStringList names;
    for (int row = 0; row < Model.rowCount(parent); ++row) names.append(Model.index(row, fcName, parent).data().toString());
    return names;
  }

  TFolderTree Tree{Comparison()};
  TFolderTreeModel Model;
  // In fatal mode, any break of the item-model rules during a test aborts it.
  QAbstractItemModelTester Tester{&Model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FolderTreeModelTest, ShowsNamesSidesAndStates) {
  // The folder docs sits among the files by name rather than being listed first.
  EXPECT_EQ(Names(), QStringList({"a.txt", "docs", "link", "secret"}));
  EXPECT_EQ(Names(At("docs")), QStringList({"guide.md", "img", "old.md"}));
  EXPECT_EQ(Model.columnCount(), int(fcColumnCount));
  const QString when = QDateTime::fromMSecsSinceEpoch(kTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const auto cells = [&](const char* path) {
    QStringList texts;
    for (int column = fcName; column < fcColumnCount; ++column) texts.append(At(QString::fromUtf8(path), column).data().toString());
    return texts;
  };
  // The left size goes through QLocale, so its grouping depends on the locale the test runs in.
  // Both modified cells show kTime because every readable entry carries it.
  EXPECT_EQ(cells("docs/guide.md"), QStringList({"guide.md", QLocale().toString(12345), when, "7", when, "different"}));
  EXPECT_EQ(cells("docs/old.md"), QStringList({"old.md", "4", when, "", "", "only left"}));
  // The folder summary counts its children by kind: guide.md is different and old.md is left only.
  // The equal img is left out of the summary.
  EXPECT_EQ(cells("docs"), QStringList({"docs", "", "", "", "", "1 different, 1 only left"}));
  EXPECT_EQ(cells("docs/img"), QStringList({"img", "", "", "", "", "equal"}));
  EXPECT_EQ(cells("link"), QStringList({"link", "-> target.txt", when, "-> target.txt", when, "equal"}));
  // The unreadable right side shows its reason in the size cell. Its time is 0, so its modified
  // cell stays empty.
  EXPECT_EQ(cells("secret"), QStringList({"secret", "3", when, "(cannot be read: Permission denied)", "", "different"}));
  EXPECT_EQ(At("docs").data(ftKind).toInt(), dkDifferent);
  EXPECT_EQ(At("docs/old.md").data(ftKind).toInt(), dkLeftOnly);
  // The state cell of a folder has no tooltip, while its name cell shows the relative path.
  EXPECT_EQ(At("docs", fcState).data(Qt::ToolTipRole), QVariant());
  EXPECT_EQ(At("docs/img").data(Qt::ToolTipRole).toString(), QStringLiteral("docs/img"));
  EXPECT_EQ(Model.headerData(fcRightModified, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Right modified"));
  EXPECT_FALSE(Model.hasChildren(At("a.txt")));
  // Files are flagged as never having children, so views need not ask.
  EXPECT_TRUE(At("a.txt").flags() & Qt::ItemNeverHasChildren);
  EXPECT_FALSE(At("docs/img").flags() & Qt::ItemNeverHasChildren);
}

// Switching to differences only keeps the indexes a view holds on the nodes still shown.
TEST_F(FolderTreeModelTest, OnlyDifferencesKeepsWhatTheViewHolds) {
  const QPersistentModelIndex docs(At("docs"));
  const QPersistentModelIndex old(At("docs/old.md", fcState));
  const QPersistentModelIndex equal(At("a.txt"));
  const QPersistentModelIndex img(At("docs/img"));
  QSignalSpy resets(&Model, &QAbstractItemModel::modelReset);
  // No reset means rows are removed rather than the model rebuilt, which lets persistent indexes
  // follow their nodes.
  Model.SetOnlyDifferences(true);
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(Names(), QStringList({"docs", "secret"}));
  EXPECT_EQ(Names(At("docs")), QStringList({"guide.md", "old.md"}));
  // docs moves from row 1 to row 0 because a.txt is hidden. old.md moves from row 2 to row 1
  // because img is hidden.
  EXPECT_EQ(docs.row(), 0);
  EXPECT_EQ(old.row(), 1);
  EXPECT_EQ(old.column(), int(fcState));
  EXPECT_EQ(old.parent(), QModelIndex(docs));
  EXPECT_FALSE(equal.isValid());
  EXPECT_FALSE(img.isValid());
  // Showing every row again puts docs and old.md back at rows 1 and 2.
  Model.SetOnlyDifferences(false);
  EXPECT_EQ(docs.row(), 1);
  EXPECT_EQ(old.row(), 2);
}

// The tree changes between BeginTreeChange and EndTreeChange: rows that disappear drop their
// indexes, the others follow.
TEST_F(FolderTreeModelTest, ChangesOfTheTreeMoveTheIndexesWithTheirNodes) {
  Model.SetOnlyDifferences(true);
  const QPersistentModelIndex docs(At("docs"));
  const QPersistentModelIndex guide(At("docs/guide.md"));
  const QPersistentModelIndex old(At("docs/old.md"));
  // The index maps to a node, and the node maps to its entry's position in the tree, which Apply
  // takes.
  const qsizetype guideEntry = Tree.EntryOfNode(Model.NodeOf(guide));
  TEntryState copied = Tree.Entry(guideEntry);
  // Copying the left side over the right and marking the entry equal makes guide.md match, so the
  // only-differences filter now hides it.
  copied.Sides[1] = copied.Sides[0];
  copied.Kind = dkEqual;
  // Apply is bracketed by BeginTreeChange and EndTreeChange so the model can carry the persistent
  // indexes across the change.
  Model.BeginTreeChange();
  Tree.Apply({{guideEntry, copied}});
  Model.EndTreeChange();
  EXPECT_FALSE(guide.isValid()) << "equal now, so hidden";
  EXPECT_EQ(old.row(), 0);
  EXPECT_EQ(old.parent(), QModelIndex(docs));
  // The summary of docs is worked out again and no longer counts guide.md.
  EXPECT_EQ(At("docs", fcState).data().toString(), QStringLiteral("1 only left"));
  EXPECT_EQ(Model.IndexOf(Tree.NodeOfEntry(guideEntry)), QModelIndex());
  EXPECT_EQ(Model.IndexOf(-1), QModelIndex()) << "no node: a path that is gone";
}

// A model with no tree, and then one with an empty tree, both have zero rows and must still pass
// the tester.
TEST(FolderTreeModelEmptyTest, WithoutATreeShowsNothing) {
  TFolderTreeModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  const TFolderTree empty;
  model.SetTree(&empty);
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
