#include "view/gridmodel.h"

namespace {

quint64 CellKey(int col, int gridRow) { return (quint64(quint32(gridRow)) << 2) | quint64(col); }

bool IsTextColumn(int col) { return col == 1 || col == 2; }

}  // namespace

void TDiffGridModel::Fill(const TDiffItems& items, const QStringList& left, const QStringList& right) {
  FItems = items;
  FLeft = left;
  FRight = right;
  FRows = int(items.size());
  FEditedCells.clear();
  FHighlights.clear();
}

void TDiffGridModel::SetTextRows(const TDiffItems& items, const QStringList& left, const QStringList& right,
                                 bool ignoreCase) {
  beginResetModel();
  Fill(items, left, right);
  FNewer.clear();
  FFolderRows = false;
  FIgnoreCase = ignoreCase;
  endResetModel();
}

void TDiffGridModel::SetFolderRows(const TDiffItems& items, const QStringList& paths,
                                   const QList<TNewerSide>& newer) {
  beginResetModel();
  Fill(items, paths, paths);
  FNewer = newer;
  FFolderRows = true;
  endResetModel();
}

void TDiffGridModel::SetCellText(int col, int gridRow, const QString& text) {
  if (gridRow < 1 || gridRow > ItemRowCount() || col < 0 || col > 2) return;
  FEditedCells.insert(CellKey(col, gridRow), text);
  FHighlights.remove(gridRow);  // both sides' ranges depend on the edited text
  emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, 2));
}

const QString& TDiffGridModel::SideText(int col, int itemIndex) const {
  static const QString none;
  const TDiffItem& item = FItems[itemIndex];
  const int line = col == 1 ? item.LeftIndex : item.RightIndex;
  if (FFolderRows) return line >= 0 && itemIndex < FLeft.size() ? FLeft[itemIndex] : none;
  const QStringList& lines = col == 1 ? FLeft : FRight;
  return line >= 0 && line < lines.size() ? lines[line] : none;
}

const QString& TDiffGridModel::CellTextRef(int col, int gridRow) const {
  static const QString none;
  if (gridRow < 1 || gridRow > FRows || col < 1 || col > 2) return none;
  if (!FEditedCells.isEmpty()) {
    const auto edited = FEditedCells.constFind(CellKey(col, gridRow));
    if (edited != FEditedCells.constEnd()) return *edited;
  }
  return SideText(col, gridRow - 1);
}

QString TDiffGridModel::CellText(int col, int gridRow) const {
  if (col == 0) return gridRow >= 1 && gridRow <= FRows ? QString::number(gridRow) : QString();
  return CellTextRef(col, gridRow);
}

TDiffKind TDiffGridModel::RowKind(int gridRow) const {
  return gridRow >= 1 && gridRow <= FRows ? FItems[gridRow - 1].Kind : dkEqual;
}

TNewerSide TDiffGridModel::NewerSide(int gridRow) const {
  return FFolderRows && gridRow >= 1 ? FNewer.value(gridRow - 1, nsNone) : nsNone;
}

// The ranges of a changed row with a line on each side, for both sides at once.
QVariant TDiffGridModel::Highlight(int col, int gridRow) const {
  if (FFolderRows || !IsTextColumn(col) || RowKind(gridRow) != dkDifferent) return {};
  const TDiffItem& item = FItems[gridRow - 1];
  if (item.LeftIndex < 0 || item.RightIndex < 0) return {};
  auto found = FHighlights.find(gridRow);
  if (found == FHighlights.end()) {
    const QString left = CellText(1, gridRow);
    const QString right = CellText(2, gridRow);
    ++FHighlightComputations;
    found = FHighlights.insert(gridRow, {ComputeHighlightRanges(left, right, FIgnoreCase),
                                         ComputeHighlightRanges(right, left, FIgnoreCase)});
  }
  return QVariant::fromValue(col == 1 ? found->Left : found->Right);
}

int TDiffGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ItemRowCount(); }

int TDiffGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TDiffGridModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const int gridRow = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole: return CellText(index.column(), gridRow);
    case grRowKind: return int(RowKind(gridRow));
    case grHighlight: return Highlight(index.column(), gridRow);
    case grNewerSide: return int(NewerSide(gridRow));
    default: return {};
  }
}
