/*
 * Turns the flat rows of a folder comparison into a fixed tree of folder and entry nodes, and
 * keeps that tree current as actions change entries. The constructor builds the nodes once from
 * the rows' key paths. Recount then sums each node's counts and fills the shown and differing
 * child lists, and the entry and row maps start as the identity. Apply replaces entry states and
 * reruns Recount and RebuildFlatList, so the node layout never changes while the counts, child
 * lists, flat comparison and row maps follow the new states. Nodes are numbered in creation order,
 * so a parent's number is always below its children's.
 */
#include "folders/foldertree.h"

#include "i18n/format.h"
#include "i18n/translations.h"

#include <QHash>
#include <QStringTokenizer>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

// The state of a row of the comparison.
TEntryState StateOfRow(const TFolderComparison& comparison, qsizetype row) {
  TEntryState state;
  // SidePath is empty where the side lacks the entry, which is exactly what TEntrySide::IsPresent
  // tests.
  for (int side = 0; side < 2; ++side) state.Sides[side] = {comparison.SidePath(row, side), comparison.Notes[side][row]};
  state.Kind = comparison.Items[row].Kind;
  state.Newer = comparison.Newer[row];
  return state;
}

// The path a row pairs by: the left tree's spelling where it has the entry, as the rows show it.
const QString& KeyPathOf(const TEntryState& state) {
  // The left spelling wins, so a row whose names differ in case between the trees is placed under
  // the left tree's folders.
  return state.Sides[0].IsPresent() ? state.Sides[0].Path : state.Sides[1].Path;
}

bool IsFolderEntry(const TEntryState& state) { return state.Sides[0].Note.Folder || state.Sides[1].Note.Folder; }

}  // namespace

// Node 0 is the root folder: it has no parent and never takes an entry, because every row's chain
// starts below it.
TFolderTree::TFolderTree() : FNodes(1) { FNodes[kRoot].Folder = true; }

TFolderTree::TFolderTree(TFolderComparison comparison) : TFolderTree() {
  FComparison = std::move(comparison);
  Build(FComparison);
  Recount();
  // Before any Apply every entry is present and is its own row, so both maps start as the
  // identity.
  FEntryOfRow.resize(FEntries.size());
  FRowOfEntry.resize(FEntries.size());
  for (size_t i = 0; i < FEntries.size(); ++i) FEntryOfRow[i] = FRowOfEntry[i] = qsizetype(i);
}

int TFolderTree::ChildFolder(int parent, const QString& key, const QString& name,
                             QHash<QPair<int, QString>, int>& folders) {
  // Folders are found by parent and paired name, so two rows of one folder share its node even
  // when other rows lie between them.
  const auto found = folders.constFind({parent, key});
  if (found != folders.cend()) return *found;
  const int node = NodeCount();
  FNodes.push_back({});
  FNodes[node].Parent = parent;
  FNodes[node].Name = name;
  FNodes[node].Folder = true;
  folders.insert({parent, key}, node);
  return node;
}

// The rows come sorted, so most of them lie in the folder of the row before: the folders of that
// row are kept and only the names after the common part are looked up.
void TFolderTree::Build(const TFolderComparison& comparison) {
  const qsizetype rows = comparison.Items.size();
  FEntries.reserve(size_t(rows));
  // -1 until the row is placed; the loop below gives every row a node.
  FNodeOfEntry.assign(size_t(rows), -1);
  FEntryPaths = comparison.Paths;
  FNodes.reserve(size_t(rows) + 1);
  QHash<QPair<int, QString>, int> folders;  // (parent, name as paired) -> folder node
  QStringList chainKeys;                     // the folders of the row before, by name as paired
  std::vector<int> chainNodes;
  QVarLengthArray<QStringView, 16> names;
  for (qsizetype row = 0; row < rows; ++row) {
    FEntries.push_back(StateOfRow(comparison, row));
    const TEntryState& state = FEntries.back();
    names.clear();
    for (QStringView name : QStringTokenizer(KeyPathOf(state), u'/')) names.append(name);
    // A folder entry's last name is itself a folder node, so only a file, a link or another
    // non-folder entry drops its last name from the chain. Example: the file "a/b/x.txt" gives
    // folderCount 2 (a, b).
    const qsizetype folderCount = names.size() - (IsFolderEntry(state) ? 0 : 1);
    const auto keyOf = [&](qsizetype i) {
      return comparison.CaseInsensitive ? names[i].toString().toCaseFolded() : names[i].toString();
    };
    qsizetype common = 0;
    // With case-insensitive pairing the chain keys are case-folded, so the names are folded before
    // comparing; otherwise the view is compared as it is. Example: after "a/b/x", the row "a/c/y"
    // keeps common at 1, the chain is cut to "a", and only "c" is looked up.
    while (common < folderCount && common < chainKeys.size() &&
           (comparison.CaseInsensitive ? keyOf(common) == chainKeys[common] : names[common] == chainKeys[common]))
      ++common;
    chainKeys.resize(common);
    chainNodes.resize(size_t(common));
    // Each new folder hangs under the last folder of the chain, or under the root when the chain
    // is empty.
    for (qsizetype i = common; i < folderCount; ++i) {
      const QString key = keyOf(i);
      chainNodes.push_back(ChildFolder(chainNodes.empty() ? kRoot : chainNodes.back(), key,
                                       ShownName(names[i].toString()), folders));
      chainKeys.append(key);
    }
    const bool folderEntry = folderCount == names.size();
    int node = folderEntry ? chainNodes.back() : -1;
    // A folder entry takes the folder node of its name unless that node already holds an entry; in
    // that case it gets a separate node under the same parent.
    if (node < 0 || FNodes[size_t(node)].Entry >= 0) {
      // A file, a link or an entry that cannot be read; or a second folder entry of one name.
      const size_t parentAt = chainNodes.size() - (folderEntry ? 1 : 0);
      node = NodeCount();
      FNodes.push_back({});
      FNodes[size_t(node)].Parent = parentAt == 0 ? kRoot : chainNodes[parentAt - 1];
      FNodes[size_t(node)].Name = ShownName(names.back().toString());
    }
    FNodes[node].Entry = row;
    FNodeOfEntry[size_t(row)] = node;
  }
  // Every parent's children side by side, each in node order.
  for (int node = 1; node < NodeCount(); ++node) ++FNodes[size_t(FNodes[size_t(node)].Parent)].ChildCount;
  // Prefix sums turn the counts into each parent's start in FAllChildren; ChildCount is zeroed to
  // serve as the fill cursor and ends back at its count.
  int first = 0;
  for (TNode& node : FNodes) {
    node.FirstChild = first;
    first += node.ChildCount;
    node.ChildCount = 0;
  }
  // The root is nobody's child, hence one slot fewer than there are nodes.
  FAllChildren.resize(FNodes.size() - 1);
  for (int node = 1; node < NodeCount(); ++node) {
    TNode& parent = FNodes[size_t(FNodes[size_t(node)].Parent)];
    FAllChildren[size_t(parent.FirstChild + parent.ChildCount++)] = node;
  }
}

// Counts every folder's entries from the leaves up (children come after their parents), then
// lists each folder's shown and differing children.
void TFolderTree::Recount() {
  for (TNode& node : FNodes) node.Counts = {};
  for (int id = NodeCount() - 1; id >= 0; --id) {
    TNode& node = FNodes[size_t(id)];
    // An entry removed from both sides adds nothing, so a folder that holds only such entries ends
    // with a total of 0.
    if (node.Entry >= 0 && FEntries[size_t(node.Entry)].IsPresent()) node.Counts.Add(FEntries[size_t(node.Entry)].Kind);
    if (node.Parent >= 0) FNodes[size_t(node.Parent)].Counts.Add(node.Counts);
  }
  FShownChildren.clear();
  FDifferingChildren.clear();
  for (TNode& node : FNodes) {
    node.FirstShown = int(FShownChildren.size());
    node.FirstDiffering = int(FDifferingChildren.size());
    for (int i = 0; i < node.ChildCount; ++i) {
      const int child = FAllChildren[size_t(node.FirstChild + i)];
      TNode& c = FNodes[size_t(child)];
      // Reset first, so a child that drops out of a list after Apply reads -1.
      c.Position = c.DifferingPosition = -1;
      // A child with nothing present below it is in neither list; one whose counts are all equal
      // is shown but is not among the differing children.
      if (c.Counts.Total() == 0) continue;
      // Positions count from the parent's start in each list.
      c.Position = int(FShownChildren.size()) - node.FirstShown;
      FShownChildren.push_back(child);
      if (c.Counts.AllEqual()) continue;
      c.DifferingPosition = int(FDifferingChildren.size()) - node.FirstDiffering;
      FDifferingChildren.push_back(child);
    }
    node.ShownCount = int(FShownChildren.size()) - node.FirstShown;
    node.DifferingCount = int(FDifferingChildren.size()) - node.FirstDiffering;
  }
}

std::span<const int> TFolderTree::Children(int node, bool onlyDifferences) const {
  const TNode& n = FNodes[size_t(node)];
  return onlyDifferences ? std::span<const int>(FDifferingChildren).subspan(size_t(n.FirstDiffering), size_t(n.DifferingCount))
                         : std::span<const int>(FShownChildren).subspan(size_t(n.FirstShown), size_t(n.ShownCount));
}

bool TFolderTree::IsShown(int node, bool onlyDifferences) const {
  // The root is always shown; any hidden folder above the node hides it too.
  for (; node != kRoot; node = Parent(node))
    if (Position(node, onlyDifferences) < 0) return false;
  return true;
}

QString TFolderTree::Path(int node) const {
  QStringList names;
  for (; node != kRoot; node = Parent(node)) names.prepend(Name(node));
  return names.join(QLatin1Char('/'));
}

TDiffKind TFolderTree::Kind(int node) const {
  const TNode& n = FNodes[size_t(node)];
  // Only a folder node can lack an entry, so a non-folder always reads its entry's kind.
  if (!n.Folder) return FEntries[size_t(n.Entry)].Kind;
  const TKindCounts& c = n.Counts;
  // An empty folder (total 0) counts as equal. Example: 0 equal and 2 only left give dkLeftOnly; 1
  // equal and 2 only left give dkDifferent.
  if (c.AllEqual()) return dkEqual;
  if (c.LeftOnly == c.Total()) return dkLeftOnly;
  if (c.RightOnly == c.Total()) return dkRightOnly;
  return dkDifferent;
}

QList<qsizetype> TFolderTree::EntriesBelow(int node) const {
  QList<qsizetype> entries;
  std::vector<int> pending{node};
  while (!pending.empty()) {
    const TNode& n = FNodes[size_t(pending.back())];
    pending.pop_back();
    if (n.Entry >= 0) entries.append(n.Entry);
    // Every child is followed, shown or not, so entries gone from both sides are included.
    for (int i = 0; i < n.ChildCount; ++i) pending.push_back(FAllChildren[size_t(n.FirstChild + i)]);
  }
  // Entry numbers are the original row numbers, so sorting gives row order whatever order the
  // traversal took.
  std::sort(entries.begin(), entries.end());
  return entries;
}

void TFolderTree::Apply(const QList<TEntryChange>& changes) {
  // Without changes the counts and the flat list stay as they are.
  if (changes.isEmpty()) return;
  // Each change's Entry must index an entry the tree was built with.
  for (const TEntryChange& change : changes) FEntries[size_t(change.Entry)] = change.After;
  Recount();
  RebuildFlatList();
}

// The flat list again from the entries present, in their order; each side's paths listed in the
// same order.
void TFolderTree::RebuildFlatList() {
  TFolderComparison flat;
  for (int side = 0; side < 2; ++side) flat.Roots[side] = FComparison.Roots[side];
  flat.CaseInsensitive = FComparison.CaseInsensitive;
  FEntryOfRow.clear();
  for (size_t entry = 0; entry < FEntries.size(); ++entry) {
    const TEntryState& state = FEntries[entry];
    // An entry that is absent on both sides gets no row and reads -1.
    FRowOfEntry[entry] = -1;
    if (!state.IsPresent()) continue;
    FRowOfEntry[entry] = flat.Items.size();
    FEntryOfRow.push_back(qsizetype(entry));
    TDiffItem item;
    item.Kind = state.Kind;
    for (int side = 0; side < 2; ++side) {
      QStringList& paths = side == 0 ? flat.LeftPaths : flat.RightPaths;
      // A side's index points into that side's path list. Notes gains one value per row on both
      // sides, a default one where a side lacks the entry, so Notes stays in step with Items.
      const bool present = state.Sides[side].IsPresent();
      (side == 0 ? item.LeftIndex : item.RightIndex) = present ? int(paths.size()) : -1;
      if (present) paths.append(state.Sides[side].Path);
      flat.Notes[side].append(present ? state.Sides[side].Note : TEntryNote{});
    }
    flat.Items.append(item);
    // The shown path comes from the original rows, not from the new side paths.
    flat.Paths.append(FEntryPaths[qsizetype(entry)]);
    flat.Newer.append(state.Newer);
  }
  // The file counts follow the paths present now on each side.
  flat.LeftFileCount = flat.LeftPaths.size();
  flat.RightFileCount = flat.RightPaths.size();
  FComparison = std::move(flat);
}

QString FolderSummaryText(const TKindCounts& counts) {
  // Counts with a total of 0 also read "equal".
  if (counts.AllEqual()) return Translate(QStringLiteral("equal"));
  QStringList parts;
  if (counts.Different > 0) parts.append(FormatText(Translate(QStringLiteral("%d different")), {qlonglong(counts.Different)}));
  if (counts.LeftOnly > 0) parts.append(FormatText(Translate(QStringLiteral("%d only left")), {qlonglong(counts.LeftOnly)}));
  if (counts.RightOnly > 0) parts.append(FormatText(Translate(QStringLiteral("%d only right")), {qlonglong(counts.RightOnly)}));
  return parts.join(QStringLiteral(", "));
}

QString KindText(TDiffKind kind) {
  switch (kind) {
    case dkDifferent: return Translate(QStringLiteral("different"));
    case dkLeftOnly: return Translate(QStringLiteral("only left"));
    case dkRightOnly: return Translate(QStringLiteral("only right"));
    // dkEqual and any other kind read "equal".
    default: return Translate(QStringLiteral("equal"));
  }
}
