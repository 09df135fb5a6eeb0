// The folder comparison as a tree: folders from the rows' paths, their counts and summaries, the
// children shown with and without the equal ones, and the tree after an action's changes.

#include "folders/foldertree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One listed entry of one side. Size defaults to 1 and Listing gives every entry the time 1000, so
// the same path on both sides pairs as equal unless a size is set, as guide.md's 2 against 3
// shows.
struct TListedEntry {
  QString Path;
  qint64 Size = 1;
  TEntryKind Kind = ekFile;
  bool Folder = false;
};

// Builds one side's listing in the order given. An unreadable entry gets the size -1 whatever its
// Size says, and the case flag is stored only here.
TTreeListing Listing(const std::vector<TListedEntry>& entries, bool caseInsensitive = false) {
  TTreeListing listing;
  for (const TListedEntry& e : entries)
    listing.Entries.append({e.Path, e.Kind, {e.Kind == ekUnreadable ? -1 : e.Size, 1000}, {}, {}, e.Folder, {}});
  listing.CaseInsensitive = caseInsensitive;
  return listing;
}

TFolderComparison Compare(const std::vector<TListedEntry>& left, const std::vector<TListedEntry>& right,
                          bool caseInsensitive = false) {
  // The case flag reaches the left listing only; the right one keeps the default false.
  return CompareTreeListings(QStringLiteral("/l"), Listing(left, caseInsensitive), QStringLiteral("/r"), Listing(right));
}

// The shown children of a node as "name:kind", folders with their children in brackets.
std::string Shape(const TFolderTree& tree, int node, bool onlyDifferences) {
  std::string text;
  for (int child : tree.Children(node, onlyDifferences)) {
    if (!text.empty()) text += ' ';
    // The kind is printed as its number. The tests show 0 for equal, 1 for only left, 2 for only
    // right and 3 for different, which includes folders with mixed contents.
    text += tree.Name(child).toStdString() + ':' + std::to_string(tree.Kind(child));
    // The recursion passes the same flag, so a hidden child stays hidden at every depth.
    if (tree.IsFolder(child)) text += '[' + Shape(tree, child, onlyDifferences) + ']';
  }
  return text;
}

// Returns the first node in node order whose path matches, or -1. Two nodes can share a path, as
// zeta the file and zeta the folder do, and then the first one wins. An empty comparison has
// NodeCount 1, so the search finds nothing.
int NodeAt(const TFolderTree& tree, const QString& path) {
  for (int node = 1; node < tree.NodeCount(); ++node)
    if (tree.Path(node) == path) return node;
  return -1;
}

// a.txt equal; docs: guide.md different, img/logo.png equal, old.md left only; locked: a folder
// the left cannot read, with a file on the right; src: main.c equal, util/x.c right only; zeta:
// a file on the left, a folder on the right.
class FolderTreeTest : public ::testing::Test {
protected:
  // guide.md differs by size, 2 against 3. locked is listed as an unreadable folder, so s.txt on
  // the right has no partner.
  FolderTreeTest()
      : Tree(Compare({{"a.txt"}, {"docs/guide.md", 2}, {"docs/img/logo.png"}, {"docs/old.md"},
                      {"locked", -1, ekUnreadable, true}, {"src/main.c"}, {"zeta"}},
                     {{"a.txt"}, {"docs/guide.md", 3}, {"docs/img/logo.png"}, {"locked/s.txt"}, {"src/main.c"},
                      {"src/util/x.c"}, {"zeta/inner"}})) {}
  TFolderTree Tree;
};

TEST_F(FolderTreeTest, FoldersHoldTheirEntriesInTheOrderOfTheRows) {
  EXPECT_EQ(Shape(Tree, TFolderTree::kRoot, false),
            "a.txt:0 docs:3[guide.md:3 img:0[logo.png:0] old.md:1] locked:3[s.txt:2] "
            "src:3[main.c:0 util:2[x.c:2]] zeta:1 zeta:2[inner:2]");
  // Ten rows: four pairs (a.txt, guide.md, logo.png, main.c), three only left (old.md, locked,
  // zeta) and three only right (s.txt, x.c, zeta/inner). docs, img, src and util come only from
  // paths.
  EXPECT_EQ(Tree.Comparison().Items.size(), 10) << "the flat list keeps every row";
}

TEST_F(FolderTreeTest, OnlyDifferencesHidesWhatIsEqual) {
  EXPECT_EQ(Shape(Tree, TFolderTree::kRoot, true),
            "docs:3[guide.md:3 old.md:1] locked:3[s.txt:2] src:3[util:2[x.c:2]] zeta:1 zeta:2[inner:2]");
  const int guide = NodeAt(Tree, QStringLiteral("docs/guide.md"));
  EXPECT_EQ(Tree.Position(guide, false), 0);
  // Position counts among the children shown. With everything shown, docs holds guide.md, img and
  // old.md, so old.md is at 2. With img hidden it is at 1, and a hidden node such as a.txt gets
  // -1.
  EXPECT_EQ(Tree.Position(NodeAt(Tree, QStringLiteral("docs/old.md")), false), 2);
  EXPECT_EQ(Tree.Position(NodeAt(Tree, QStringLiteral("docs/old.md")), true), 1);
  EXPECT_EQ(Tree.Position(NodeAt(Tree, QStringLiteral("a.txt")), true), -1);
  // logo.png and its folder img are both equal, so it is shown only when equal entries are.
  EXPECT_FALSE(Tree.IsShown(NodeAt(Tree, QStringLiteral("docs/img/logo.png")), true));
  EXPECT_TRUE(Tree.IsShown(NodeAt(Tree, QStringLiteral("docs/img/logo.png")), false));
}

TEST_F(FolderTreeTest, FoldersCountWhatTheyHoldAtEveryDepth) {
  const auto summary = [&](const char* path) { return FolderSummaryText(Tree.Counts(NodeAt(Tree, QString::fromUtf8(path)))); };
  EXPECT_EQ(summary("docs"), QStringLiteral("1 different, 1 only left"));
  EXPECT_EQ(summary("docs/img"), QStringLiteral("equal"));
  EXPECT_EQ(summary("src"), QStringLiteral("1 only right"));
  // The unreadable folder is a row of its own, only left, and its right-side file adds one only
  // right.
  EXPECT_EQ(summary("locked"), QStringLiteral("1 only left, 1 only right")) << "its own row and its file";
  // The whole tree holds 3 equal (a.txt, logo.png, main.c), 1 different (guide.md), 3 only left
  // (old.md, locked, zeta) and 3 only right (s.txt, x.c, zeta/inner).
  EXPECT_EQ(Tree.Counts(TFolderTree::kRoot), (TKindCounts{3, 1, 3, 3}));
  EXPECT_EQ(Tree.Counts(TFolderTree::kRoot), Tree.Comparison().KindCounts());
  EXPECT_EQ(KindText(Tree.Kind(NodeAt(Tree, QStringLiteral("docs/old.md")))), QStringLiteral("only left"));
}

TEST_F(FolderTreeTest, ChangesUpdateCountsChildrenAndTheFlatList) {
  const int old = NodeAt(Tree, QStringLiteral("docs/old.md"));
  const int guide = NodeAt(Tree, QStringLiteral("docs/guide.md"));
  const qsizetype oldEntry = Tree.EntryOfNode(old);
  const qsizetype guideEntry = Tree.EntryOfNode(guide);
  // Entry indices stay valid while rows change. Each state is copied, altered and handed back to
  // Apply as a pair of index and new state.
  TEntryState removed = Tree.Entry(oldEntry);
  // With its left side cleared, old.md is on no side at all, which drops it from the tree and from
  // the flat list.
  removed.Sides[0] = {};
  TEntryState copied = Tree.Entry(guideEntry);
  // Copying the left side over the right and marking the entry equal is the state that a copy to
  // the right leaves.
  copied.Sides[1] = copied.Sides[0];
  copied.Kind = dkEqual;
  Tree.Apply({{oldEntry, removed}, {guideEntry, copied}});

  EXPECT_EQ(Shape(Tree, NodeAt(Tree, QStringLiteral("docs")), false), "guide.md:0 img:0[logo.png:0]");
  // With nothing different left inside, docs drops out of the root when only differences are
  // shown.
  EXPECT_EQ(Shape(Tree, TFolderTree::kRoot, true), "locked:3[s.txt:2] src:3[util:2[x.c:2]] zeta:1 zeta:2[inner:2]");
  EXPECT_EQ(Tree.Position(old, false), -1);
  // The removed entry keeps its index but has neither a shown position nor a row.
  EXPECT_EQ(Tree.RowOfEntry(oldEntry), -1);
  const TFolderComparison& flat = Tree.Comparison();
  ASSERT_EQ(flat.Items.size(), 9);
  EXPECT_EQ(flat.Paths.indexOf(QStringLiteral("docs/old.md")), -1);
  // Rows and entries are separate numberings; RowOfEntry and EntryOfRow map between them in both
  // directions.
  const qsizetype guideRow = Tree.RowOfEntry(guideEntry);
  EXPECT_EQ(flat.Items[guideRow].Kind, dkEqual);
  EXPECT_EQ(Tree.EntryOfRow(guideRow), guideEntry);
  EXPECT_EQ(flat.SidePath(guideRow, 1), QStringLiteral("docs/guide.md"));
  // The left's seven listed entries less old.md, and the right's seven, since the copy replaced
  // guide.md rather than adding a row.
  EXPECT_EQ(flat.LeftFileCount, 6);
  EXPECT_EQ(flat.RightFileCount, 7);

  // Undone: the entry comes back in its place.
  TEntryState back = removed;
  // Undo restores the side by its path and resets the kind; everything else comes from removed.
  back.Sides[0] = {QStringLiteral("docs/old.md"), {}};
  back.Kind = dkLeftOnly;
  Tree.Apply({{oldEntry, back}});
  EXPECT_EQ(Shape(Tree, NodeAt(Tree, QStringLiteral("docs")), false), "guide.md:0 img:0[logo.png:0] old.md:1");
  // Row 3 is where old.md stood, after a.txt, guide.md and logo.png.
  EXPECT_EQ(Tree.Comparison().Paths.indexOf(QStringLiteral("docs/old.md")), 3);
}

TEST(FolderTreeShapeTest, FoldersArePairedAsTheRowsAre) {
  // A tree that ignores case keeps one folder for "Sub" and "sub".
  const TFolderTree ignoring(Compare({{"Sub/A.txt"}}, {{"sub/a.TXT"}, {"sub/b.txt"}}, true));
  // With case ignored, Sub/A.txt pairs with sub/a.TXT as equal under the left's spelling, and
  // b.txt joins that folder as only right.
  EXPECT_EQ(Shape(ignoring, TFolderTree::kRoot, false), "Sub:3[A.txt:0 b.txt:2]");
  const TFolderTree telling(Compare({{"Sub/A.txt"}}, {{"sub/b.txt"}}));
  EXPECT_EQ(Shape(telling, TFolderTree::kRoot, false), "Sub:1[A.txt:1] sub:2[b.txt:2]");
  // Folders whose names differ in a byte that is no UTF-8 stay apart, though shown alike.
  const QString first = QStringLiteral("caf") + QChar(0xDCE9);
  const QString second = QStringLiteral("caf") + QChar(0xDCEA);
  // The two names differ only in their last QChar, and all rows are on the left, so every folder
  // and file is only left.
  const TFolderTree bytes(Compare({{first + QStringLiteral("/x")}, {second + QStringLiteral("/x")}}, {}));
  const std::string shown = (QStringLiteral("caf") + QChar(QChar::ReplacementCharacter)).toStdString();
  // toStdString turns both of those characters into the replacement character, so the two folders
  // print alike yet stay two.
  EXPECT_EQ(Shape(bytes, TFolderTree::kRoot, false), shown + ":1[x:1] " + shown + ":1[x:1]");
}

TEST(FolderTreeShapeTest, AnEmptyComparisonIsARootWithoutChildren) {
  const TFolderTree tree(Compare({}, {}));
  EXPECT_EQ(tree.NodeCount(), 1);
  EXPECT_TRUE(tree.Children(TFolderTree::kRoot, false).empty());
  EXPECT_EQ(FolderSummaryText(tree.Counts(TFolderTree::kRoot)), QStringLiteral("equal"));
}

}  // namespace
