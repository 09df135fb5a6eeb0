#pragma once
// A folder comparison as a tree: the folders of the rows' paths as nodes that hold their entries,
// each folder with the counts of what lies below it. Every row of the comparison is an entry node
// (a folder that cannot be read, or a link to a folder, is the folder node of that name); nodes
// keep their numbers for the tree's whole life, also while an action has removed their entries
// from both sides. The flat list of rows stays available, in the comparison's order.
//
// What is expanded or selected belongs to a view; the tree only answers which children a folder
// shows, with or without the ones that are equal.

#include "folders/folderlisting.h"

#include <QList>
#include <QString>

#include <array>
#include <span>
#include <vector>

// One side of an entry: its path as that tree spells it (empty where the side lacks the entry)
// and what it is.
struct TEntrySide {
  QString Path;
  TEntryNote Note;
  bool IsPresent() const { return !Path.isEmpty(); }
  friend bool operator==(const TEntrySide& a, const TEntrySide& b) {
    return a.Path == b.Path && a.Note.Kind == b.Note.Kind && a.Note.Detail == b.Note.Detail &&
           a.Note.Facts.Size == b.Note.Facts.Size && a.Note.Facts.ModifiedMs == b.Note.Facts.ModifiedMs &&
           a.Note.Folder == b.Note.Folder;
  }
};

// What a row holds: both sides, their kind and the newer one.
struct TEntryState {
  std::array<TEntrySide, 2> Sides;
  TDiffKind Kind = dkEqual;
  TNewerSide Newer = nsNone;
  bool IsPresent() const { return Sides[0].IsPresent() || Sides[1].IsPresent(); }
  friend bool operator==(const TEntryState&, const TEntryState&) = default;
};

// An entry's new state, as an action (or its undoing) left it on disk.
struct TEntryChange {
  qsizetype Entry = -1;  // the entry's number: its row in the comparison the tree was built from
  TEntryState After;
};

class TFolderTree {
public:
  static constexpr int kRoot = 0;

  TFolderTree();
  explicit TFolderTree(TFolderComparison comparison);

  // The flat list: the rows of the entries present on either side, in the comparison's order.
  const TFolderComparison& Comparison() const { return FComparison; }
  // The entry a row of Comparison() shows, and the row of an entry (-1 when it is gone).
  qsizetype EntryOfRow(qsizetype row) const { return FEntryOfRow[row]; }
  qsizetype RowOfEntry(qsizetype entry) const { return FRowOfEntry[entry]; }
  qsizetype EntryCount() const { return qsizetype(FEntries.size()); }
  const TEntryState& Entry(qsizetype entry) const { return FEntries[entry]; }
  // The path a row shows for the entry.
  const QString& EntryPath(qsizetype entry) const { return FEntryPaths[entry]; }

  int NodeCount() const { return int(FNodes.size()); }
  // A folder's children in the order of their first rows: those present on either side, or only
  // those that hold a difference.
  std::span<const int> Children(int node, bool onlyDifferences) const;
  int Parent(int node) const { return FNodes[node].Parent; }
  // The node's place among its parent's children; -1 when it is not among them.
  int Position(int node, bool onlyDifferences) const {
    return onlyDifferences ? FNodes[node].DifferingPosition : FNodes[node].Position;
  }
  // The node and the folders above it are among their parents' children.
  bool IsShown(int node, bool onlyDifferences) const;
  bool IsFolder(int node) const { return FNodes[node].Folder; }
  // The last name of the node's path, as shown.
  const QString& Name(int node) const { return FNodes[node].Name; }
  // The node's path as shown, '/' between names; empty for the root.
  QString Path(int node) const;
  // The node's own entry; -1 for a folder that is no row of its own.
  qsizetype EntryOfNode(int node) const { return FNodes[node].Entry; }
  int NodeOfEntry(qsizetype entry) const { return FNodeOfEntry[entry]; }
  // The node's entry and, for a folder, everything below it, by kind.
  const TKindCounts& Counts(int node) const { return FNodes[node].Counts; }
  // An entry's kind; for a folder, equal when all it holds is, left or right only when all it
  // holds is on that side, different otherwise.
  TDiffKind Kind(int node) const;
  // The entries of the node and below it, present or not, in row order.
  QList<qsizetype> EntriesBelow(int node) const;

  // Takes in what an action changed; the counts, the children lists and the flat list follow.
  void Apply(const QList<TEntryChange>& changes);

private:
  struct TNode {
    int Parent = -1;
    QString Name;
    bool Folder = false;
    qsizetype Entry = -1;
    TKindCounts Counts;
    // Ranges in the child lists: every child ever, the children present, those that differ.
    int FirstChild = 0;
    int ChildCount = 0;
    int FirstShown = 0;
    int ShownCount = 0;
    int FirstDiffering = 0;
    int DifferingCount = 0;
    int Position = -1;
    int DifferingPosition = -1;
  };

  void Build(const TFolderComparison& comparison);
  int ChildFolder(int parent, const QString& key, const QString& name, QHash<QPair<int, QString>, int>& folders);
  void Recount();
  void RebuildFlatList();

  std::vector<TNode> FNodes;
  std::vector<int> FAllChildren;
  std::vector<int> FShownChildren;
  std::vector<int> FDifferingChildren;
  std::vector<TEntryState> FEntries;
  QStringList FEntryPaths;
  std::vector<int> FNodeOfEntry;
  std::vector<qsizetype> FRowOfEntry;
  std::vector<qsizetype> FEntryOfRow;
  TFolderComparison FComparison;
};

// A folder's summary for its collapsed row: "equal", or how many entries below it differ, are
// only left and only right ("2 different, 1 only right").
QString FolderSummaryText(const TKindCounts& counts);
// The kind of a row in words: "equal", "different", "only left", "only right".
QString KindText(TDiffKind kind);
