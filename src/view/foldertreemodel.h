#pragma once
// A folder comparison's tree as an item model for a tree view (Qt Core only): one row per folder
// or entry, with the name, each side's size and modification time, and the entry's kind or the
// folder's summary. Showing only differences hides the equal entries and the folders holding
// nothing else; views keep what they expanded and selected when it is switched and when the tree
// changes, since an index names its node and nodes keep their numbers.

#include "folders/foldertree.h"

#include <QAbstractItemModel>

enum TFolderTreeColumn : int {
  fcName,
  fcLeftSize,
  fcLeftModified,
  fcRightSize,
  fcRightModified,
  fcState,  // "equal", "different", ... for an entry; the summary for a folder
  fcColumnCount
};

enum TFolderTreeRole : int {
  ftKind = Qt::UserRole + 1,  // TDiffKind of the entry, or of what a folder holds, as an int
  ftNewer,                    // TNewerSide of a differing pair, as an int
  ftNode,                     // the tree's node, as an int
};

class TFolderTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  using QAbstractItemModel::QAbstractItemModel;

  // Shows the tree, which stays the caller's and must live while it is shown (nullptr: nothing).
  void SetTree(const TFolderTree* tree);
  const TFolderTree* Tree() const { return FTree; }
  bool OnlyDifferences() const { return FOnlyDifferences; }
  void SetOnlyDifferences(bool on);

  // The node an index shows (the root for an invalid index), and the index of a node in a column;
  // invalid when the node is not shown (or is none: -1).
  int NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(int node, int column = fcName) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  // Files are flagged Qt::ItemNeverHasChildren: QTreeView::expandAll then keeps only the folders
  // among its expanded indexes (QTreeView::expandRecursively keeps every row, which a change of
  // 100,000 rows then has to move).
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

public slots:
  // To be called before and after the shown tree changes (TFolderTree::Apply).
  void BeginTreeChange();
  void EndTreeChange();

private:
  QVariant SideText(int node, int side, bool modified) const;

  const TFolderTree* FTree = nullptr;
  bool FOnlyDifferences = false;
};
