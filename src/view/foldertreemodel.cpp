/*
 * Presents a TFolderTree to item views without copying it: each index carries its node number as
 * its internal id, and index, parent and rowCount ask the tree for children and positions under
 * the current "only differences" setting. Replacing the tree resets the model. Switching the
 * filter, or a change announced through BeginTreeChange and EndTreeChange, instead remaps every
 * persistent index to the same node's new position. The data method answers the custom roles for
 * any column, then the display text by column, where the four side columns map to a side and to
 * size or modification time.
 */
#include "view/foldertreemodel.h"

#include "i18n/format.h"
#include "i18n/translations.h"

#include <QDateTime>
#include <QLocale>

void TFolderTreeModel::SetTree(const TFolderTree* tree) {
  // A full reset drops every persistent index, since a node number may name something else in
  // another tree.
  beginResetModel();
  FTree = tree;
  endResetModel();
}

void TFolderTreeModel::SetOnlyDifferences(bool on) {
  // An unchanged setting sends no layout change.
  if (on == FOnlyDifferences) return;
  BeginTreeChange();
  FOnlyDifferences = on;
  EndTreeChange();
}

void TFolderTreeModel::BeginTreeChange() { emit layoutAboutToBeChanged(); }

// Every index a view keeps names its node, which is found again in the tree as it is now.
void TFolderTreeModel::EndTreeChange() {
  // Each kept index is looked up again by its node. A node that is now hidden gets an invalid
  // index, so views drop it; a shown node may move to a new row.
  const QModelIndexList kept = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(kept.size());
  for (const QModelIndex& index : kept) moved.append(IndexOf(int(index.internalId()), index.column()));
  changePersistentIndexList(kept, moved);
  emit layoutChanged();
}

int TFolderTreeModel::NodeOf(const QModelIndex& index) const {
  // The internal id is the node number given to createIndex.
  return index.isValid() ? int(index.internalId()) : TFolderTree::kRoot;
}

QModelIndex TFolderTreeModel::IndexOf(int node, int column) const {
  // The root, "none" (-1), a number outside the tree and a hidden node all have no index; a
  // top-level row's parent thus comes back invalid, as Qt expects.
  if (!FTree || node <= TFolderTree::kRoot || node >= FTree->NodeCount() || !FTree->IsShown(node, FOnlyDifferences))
    return {};
  // The row is the node's place among its parent's children as currently shown.
  return createIndex(FTree->Position(node, FOnlyDifferences), column, quintptr(node));
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Only the first column holds children, so a parent in any other column has none.
  if (!FTree || row < 0 || column < 0 || column >= fcColumnCount || parent.column() > 0) return {};
  const std::span<const int> children = FTree->Children(NodeOf(parent), FOnlyDifferences);
  return size_t(row) < children.size() ? createIndex(row, column, quintptr(children[size_t(row)])) : QModelIndex();
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& index) const {
  if (!FTree || !index.isValid()) return {};
  // The parent's index always names column 0.
  return IndexOf(FTree->Parent(NodeOf(index)));
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!FTree || parent.column() > 0) return 0;
  return int(FTree->Children(NodeOf(parent), FOnlyDifferences).size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return fcColumnCount; }

// The count is filtered, so a folder whose contents are all hidden shows no expander.
bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

// A file never holds anything: a view need not ask, nor keep it among the expanded rows.
Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractItemModel::flags(index);
  if (FTree && index.isValid() && !FTree->IsFolder(NodeOf(index))) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

// A side's cell of an entry: the size of a file, the target of a link or why it cannot be read;
// or its modification time.
QVariant TFolderTreeModel::SideText(int node, int side, bool modified) const {
  const qsizetype entry = FTree->EntryOfNode(node);
  // A node without an entry has no side cells.
  if (entry < 0) return {};
  const TEntrySide& present = FTree->Entry(entry).Sides[side];
  if (!present.IsPresent()) return {};
  const TEntryNote& note = present.Note;
  if (modified) {
    // No time is shown for an unreadable side or one without a known time (zero or less).
    if (note.Kind == ekUnreadable || note.Facts.ModifiedMs <= 0) return {};
    // A fixed format in local time, the same in every language.
    return QDateTime::fromMSecsSinceEpoch(note.Facts.ModifiedMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  switch (note.Kind) {
    case ekLink: return QStringLiteral("-> ") + note.Detail;
    case ekUnreadable: return FormatText(Translate(QStringLiteral("(cannot be read: %s)")), {note.Detail});
    case ekFolder: return {};
    case ekSpecial: return note.Detail;
    // For a file, the size uses the locale's digit grouping, e.g. 1234567 as "1,234,567" in
    // English.
    default: return QLocale().toString(note.Facts.Size);
  }
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!FTree || !index.isValid()) return {};
  const int node = NodeOf(index);
  const int column = index.column();
  switch (role) {
    // The custom roles are answered alike in every column.
    case ftKind: return int(FTree->Kind(node));
    case ftNewer: {
      const qsizetype entry = FTree->EntryOfNode(node);
      // A node without an entry reports no newer side.
      return int(entry >= 0 ? FTree->Entry(entry).Newer : nsNone);
    }
    case ftNode: return node;
    case Qt::ToolTipRole: return column == fcName ? FTree->Path(node) : QVariant();
    case Qt::TextAlignmentRole:
      if (column == fcLeftSize || column == fcRightSize) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (column) {
    case fcName: return FTree->Name(node);
    case fcState: {
      // A folder that is a row of its own and holds nothing (empty on one side): its kind.
      const bool summary = FTree->IsFolder(node) && !(FTree->EntryOfNode(node) >= 0 && FTree->Counts(node).Total() == 1);
      return summary ? FolderSummaryText(FTree->Counts(node)) : KindText(FTree->Kind(node));
    }
    default: {
      // Counted from fcLeftSize, columns 0 to 3 are left size, left modified, right size and right
      // modified. For example, fcRightModified (4) gives 3: side 1, modification time.
      const int side = (column - fcLeftSize) / 2;
      return SideText(node, side, (column - fcLeftSize) % 2 == 1);
    }
  }
}

QVariant TFolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the horizontal header has text; rows show no header.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case fcName: return Translate(QStringLiteral("Name"));
    case fcLeftSize: return Translate(QStringLiteral("Left size"));
    case fcLeftModified: return Translate(QStringLiteral("Left modified"));
    case fcRightSize: return Translate(QStringLiteral("Right size"));
    case fcRightModified: return Translate(QStringLiteral("Right modified"));
    case fcState: return Translate(QStringLiteral("State"));
    default: return {};
  }
}
