/*
 * Implements the folder comparison model over a TFolderTree built from a listing of both roots.
 * Compare builds a new tree and clears the undo history, and CompareAgain repeats it with the
 * roots the listing holds. Copy, Remove and Undo hand the tree to action functions and pass their
 * results through Take, which applies the entry changes between TreeAboutToChange and TreeChanged
 * and keeps undo records. Lookup helpers map rows, nodes and paths onto each other, and
 * DifferenceNode walks the nodes in the order they are shown.
 */
#include "workspace/foldercomparison.h"

#include "workspace/statistics.h"

#include <QDir>

namespace {

// Every node below the folder in the order the tree shows them, folders before what they hold.
void AppendShownNodes(const TFolderTree& tree, int folder, bool onlyDifferences, std::vector<int>& nodes) {
  // Recursing into each folder at once puts its whole subtree before its next sibling.
  for (int child : tree.Children(folder, onlyDifferences)) {
    nodes.push_back(child);
    if (tree.IsFolder(child)) AppendShownNodes(tree, child, onlyDifferences, nodes);
  }
}

// A node that is a row of its own and differs.
bool IsDifference(const TFolderTree& tree, int node) {
  // A node with no entry (an index below zero) never counts, nor does an entry that is not present
  // or is equal.
  const qsizetype entry = tree.EntryOfNode(node);
  return entry >= 0 && tree.Entry(entry).IsPresent() && tree.Entry(entry).Kind != dkEqual;
}

}  // namespace

// Left root first, as CompareAgain passes them back to Compare.
QStringList TFolderComparisonModel::Paths() const { return {Listing().Roots[0], Listing().Roots[1]}; }

bool TFolderComparisonModel::HasDifferences() const { return ::HasDifferences(Rows()); }

QString TFolderComparisonModel::StatusText() const { return FolderStatusText(Listing()); }

void TFolderComparisonModel::Leave() {
  FUndo.clear();
  emit UndoChanged();
}

void TFolderComparisonModel::Compare(const QString& leftRoot, const QString& rightRoot) {
  // Views are told before FTree is replaced, so they can let go of what they show of the old tree.
  emit ListingAboutToChange();
  FTree = TFolderTree(CompareFolderTrees(leftRoot, rightRoot, FCompareContents, FFilter));
  // A new listing ends the undo history; UndoChanged lets views update CanUndo.
  FUndo.clear();
  emit UndoChanged();
  emit RowsChanged();
}

void TFolderComparisonModel::CompareAgain() {
  const QStringList roots = Paths();
  // Only the roots are reused: the filter and the content setting in effect now apply, not those
  // of the first listing.
  Compare(roots[0], roots[1]);
}

void TFolderComparisonModel::SetOnlyDifferences(bool on) {
  // Setting the same value again emits nothing.
  if (on == FOnlyDifferences) return;
  FOnlyDifferences = on;
  emit OnlyDifferencesChanged(on);
}

std::optional<TFolderPair> TFolderComparisonModel::PairOfRow(int itemIndex) const {
  // A row out of range yields none; otherwise the row's entry leads to its node and PairOfNode
  // does the work.
  if (itemIndex < 0 || itemIndex >= Rows().size()) return std::nullopt;
  return PairOfNode(FTree.NodeOfEntry(FTree.EntryOfRow(itemIndex)));
}

std::optional<TFolderPair> TFolderComparisonModel::PairOfNode(int node) const {
  // The root and indexes outside the tree have no pair.
  if (node <= TFolderTree::kRoot || node >= FTree.NodeCount()) return std::nullopt;
  const qsizetype entry = FTree.EntryOfNode(node);
  // A node without an entry, or an entry without a row, yields none.
  const qsizetype row = entry >= 0 ? FTree.RowOfEntry(entry) : -1;
  if (row < 0) return std::nullopt;
  // The listing's own pair comes first; what follows covers entries present on one side only.
  if (std::optional<TFolderPair> pair = ::PairOfRow(Listing(), row)) return pair;
  const TEntryState& state = FTree.Entry(entry);
  // On both sides but no pair (a named pipe or a device on a side): nothing to open.
  if (state.Sides[0].IsPresent() && state.Sides[1].IsPresent()) return std::nullopt;
  // Side 0 when the left side has the entry, else 1; the missing side is then 1 - present.
  const int present = state.Sides[0].IsPresent() ? 0 : 1;
  const TEntryNote& note = state.Sides[present].Note;
  if (note.Kind != ekFile || note.Folder) return std::nullopt;
  const auto file = [&](int side) {
    // Both paths join the present side's relative path to each root; e.g. with the file on the
    // right as sub/a.txt, they are L/sub/a.txt and R/sub/a.txt in native separators.
    return QDir::toNativeSeparators(QDir(Listing().Roots[side]).filePath(state.Sides[present].Path));
  };
  TFolderPair pair{Listing().Roots[0], Listing().Roots[1], FTree.EntryPath(entry), file(0), file(1)};
  pair.MissingSide = 1 - present;
  return pair;
}

int TFolderComparisonModel::RowOf(const QString& relativePath) const {
  // Case twins are rows of their own: the exact spelling first.
  const QStringList& paths = Listing().Paths;
  // With both a.txt and A.txt listed, A.txt finds its own row; the scan ignoring case then returns
  // the first row that matches.
  const qsizetype exact = paths.indexOf(relativePath);
  if (exact >= 0) return int(exact);
  for (int row = 0; row < paths.size(); ++row)
    if (paths[row].compare(relativePath, Qt::CaseInsensitive) == 0) return row;
  return -1;
}

int TFolderComparisonModel::NodeOf(const QString& path) const {
  int node = TFolderTree::kRoot;
  // Empty parts are skipped, so "a//b/" walks a then b; names match exactly, among all children,
  // hidden ones included.
  for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    const std::span<const int> children = FTree.Children(node, false);
    const auto found = std::find_if(children.begin(), children.end(), [&](int child) { return FTree.Name(child) == name; });
    if (found == children.end()) return -1;
    node = *found;
  }
  // An empty path, or one of slashes only, stays at the root and yields -1.
  return node == TFolderTree::kRoot ? -1 : node;
}

int TFolderComparisonModel::DifferenceNode(int fromNode, bool forward) const {
  std::vector<int> shown;
  // Rebuilt on every call from the tree as it is shown now, so hidden equal entries are passed
  // over when only differences are shown.
  AppendShownNodes(FTree, TFolderTree::kRoot, FOnlyDifferences, shown);
  const auto from = std::find(shown.cbegin(), shown.cend(), fromNode);
  if (forward) {
    // A node not in the list, such as the root or a hidden node, starts the search at the first
    // shown node; otherwise just past it.
    const auto start = from == shown.cend() ? shown.cbegin() : from + 1;
    const auto found = std::find_if(start, shown.cend(), [this](int node) { return IsDifference(FTree, node); });
    return found == shown.cend() ? -1 : *found;
  }
  // make_reverse_iterator(from) starts at the element before from, so the node itself is skipped;
  // a node not found starts from the last.
  const auto start = from == shown.cend() ? shown.crbegin() : std::make_reverse_iterator(from);
  const auto found = std::find_if(start, shown.crend(), [this](int node) { return IsDifference(FTree, node); });
  return found == shown.crend() ? -1 : *found;
}

TCopyPlan TFolderComparisonModel::PlanCopy(const QList<int>& nodes, TSide from) const {
  return ::PlanCopy(FTree, nodes, from);
}

QList<TActionFailure> TFolderComparisonModel::Copy(const TCopyPlan& plan, bool replacingConfirmed) {
  // Copies and removals are undoable; Undo passes false so its own result is not kept again.
  return Take(CopyAcross(FTree, plan, replacingConfirmed), true);
}

TRemovePlan TFolderComparisonModel::PlanRemove(const QList<int>& nodes, TSide side) const {
  return ::PlanRemove(FTree, nodes, side);
}

QList<TActionFailure> TFolderComparisonModel::Remove(const TRemovePlan& plan) {
  return Take(RemoveToTrash(FTree, plan), true);
}

QList<TActionFailure> TFolderComparisonModel::Undo() {
  if (FUndo.isEmpty()) return {};
  // takeLast takes the newest record, as FUndo keeps the oldest first.
  return Take(UndoAction(FTree, FUndo.takeLast()), false);
}

// The entries follow what the action did on disk; the rows and the status line with them.
QList<TActionFailure> TFolderComparisonModel::Take(TActionResult result, bool undoable) {
  // Tree signals come only when entries changed; UndoChanged is emitted every time, also for an
  // empty result.
  if (!result.Changes.isEmpty()) {
    emit TreeAboutToChange();
    FTree.Apply(result.Changes);
    emit TreeChanged();
  }
  // Empty undo records are not kept, so an action that did nothing leaves CanUndo as it was.
  if (undoable && !result.Undo.IsEmpty()) FUndo.append(std::move(result.Undo));
  emit UndoChanged();
  return result.Failures;
}
