#pragma once
// The model of a folder comparison: the two trees listed with a filter and paired entry by entry
// (see folders/folderlisting.h), the tree of those entries (folders/foldertree.h), whether only
// the differences are shown, the actions that copy entries across or remove them on one side, and
// the history that undoes them. The flat list of rows stays in the listing's order; an action
// changes the entries it touched without listing the trees again.

#include "folders/folderactions.h"
#include "folders/folderfilter.h"
#include "folders/foldertree.h"
#include "workspace/comparison.h"
#include "workspace/side.h"

#include <optional>

class TFolderComparisonModel : public TComparison {
  Q_OBJECT

public:
  using TComparison::TComparison;

  TComparisonKind Kind() const override { return ckFolders; }
  // The two folders.
  QStringList Paths() const override;
  bool HasDifferences() const override;
  // "Compared %d files (left folder, ...) vs %d files (right folder, ...)." and the counts of
  // what differs.
  QString StatusText() const override;
  // A comparison shown in its place ends what could be undone.
  void Leave() override;

  // Lists both trees through the filter and pairs their entries; the rows and the tree follow
  // (RowsChanged), and the actions done so far can no longer be undone.
  void Compare(const QString& leftRoot, const QString& rightRoot);
  // The same two folders listed again.
  void CompareAgain();
  // The flat list as it stands after the actions.
  const TFolderComparison& Listing() const { return FTree.Comparison(); }
  const TDiffItems& Rows() const { return Listing().Items; }
  const TFolderTree& Tree() const { return FTree; }

  // Files of equal size are also compared byte by byte.
  bool CompareContents() const { return FCompareContents; }
  void SetCompareContents(bool on) { FCompareContents = on; }
  // What the next listing leaves out.
  const TFolderFilter& Filter() const { return FFilter; }
  void SetFilter(const TFolderFilter& filter) { FFilter = filter; }
  // Equal entries, and folders that hold nothing else, are hidden in the tree.
  bool OnlyDifferences() const { return FOnlyDifferences; }
  void SetOnlyDifferences(bool on);

  // The file pair of a row or of a tree's node; for a file on one side only, the pair names the
  // path it would have on the other side and that side as missing. None for folders, entries
  // that cannot be read and rows of another kind.
  std::optional<TFolderPair> PairOfRow(int itemIndex) const;
  std::optional<TFolderPair> PairOfNode(int node) const;
  // The row that shows the relative path (in that spelling, else ignoring case); -1 when none.
  int RowOf(const QString& relativePath) const;
  // The tree's node of a path as the rows show it ('/' between names); -1 when none.
  int NodeOf(const QString& path) const;

  // The next (or previous) entry after the node that differs, in the order the tree shows its
  // rows with every folder open; -1 when there is none. From the root: the first (or last).
  int DifferenceNode(int fromNode, bool forward) const;

  // ---- Actions across. A plan names what an action would do, so that the window can ask
  // first; doing it changes the disk and the entries and returns what could not be done.
  TCopyPlan PlanCopy(const QList<int>& nodes, TSide from) const;
  QList<TActionFailure> Copy(const TCopyPlan& plan, bool replacingConfirmed);
  TRemovePlan PlanRemove(const QList<int>& nodes, TSide side) const;
  QList<TActionFailure> Remove(const TRemovePlan& plan);
  // Undoes the last action not undone yet.
  bool CanUndo() const { return !FUndo.isEmpty(); }
  QList<TActionFailure> Undo();

signals:
  // The tree's entries are about to change, and have changed, without a new listing: views keep
  // what they show of it (TFolderTreeModel::BeginTreeChange, EndTreeChange).
  void TreeAboutToChange();
  void TreeChanged();
  // A new listing is about to replace the tree (RowsChanged follows).
  void ListingAboutToChange();
  void OnlyDifferencesChanged(bool on);
  // An action was done or undone.
  void UndoChanged();

private:
  QList<TActionFailure> Take(TActionResult result, bool undoable);

  TFolderTree FTree;
  TFolderFilter FFilter;
  bool FCompareContents = false;
  bool FOnlyDifferences = false;
  QList<TFolderUndo> FUndo;  // oldest first
};
