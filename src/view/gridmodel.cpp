/*
 * Serves the grid's cells from diff items and the two sides' line stores, or in folder mode from
 * per-row texts; grid row r is model row r-1, because grid row 0 is the header. Edited cells,
 * per-row word ranges, long-line strings, long-line change ranges and syntax tokens are cached
 * beside the items. SetTextRows either rebuilds only the stretch of rows that differs
 * (RefillStretch) or resets the whole model, and Fill clears the edits, the ranges and the found
 * cell in both cases. ReleaseLines empties the items but keeps the row count, so later cell
 * requests return empty text. data() maps each role to one of the accessors.
 */
#include "view/gridmodel.h"

#include "diff/diffrows.h"
#include "view/recentfirst.h"

#include <algorithm>
#include <array>

namespace {

// Lines of more UTF-8 bytes than this are made into a string once, while they are asked for.
constexpr qsizetype LongLineBytes = 10'000;

// The row is stored above two bits of column, so columns 0..3 fit: row 3, column 2 gives 14. Key 0
// (row 0, column 0) can never be a found cell, so FFoundCell uses 0 to mean none.
quint64 CellKey(int col, int gridRow) { return (quint64(quint32(gridRow)) << 2) | quint64(col); }

int RowOfKey(quint64 key) { return int(key >> 2); }

// Two absent lines count as the same. Present lines match only when they point at the very same
// bytes with the same size; equal text at another address does not match. An index past its store
// never matches.
bool SameLine(const TLineStore& oldLines, qint32 oldIndex, const TLineStore& lines, qint32 index) {
  if (oldIndex < 0 || index < 0) return oldIndex < 0 && index < 0;
  if (oldIndex >= oldLines.size() || index >= lines.size()) return false;
  const QByteArrayView was = oldLines.Utf8(oldIndex), is = lines.Utf8(index);
  return was.data() == is.data() && was.size() == is.size();
}

}  // namespace

void TDiffGridModel::Fill(const TDiffItems& items) {
  FItems = items;
  FRows = int(items.size());
  FEditedCells.clear();
  FHighlights.clear();
  FFoundCell = 0;
}

void TDiffGridModel::SetFound(int col, int gridRow, const THighlightRange& range) {
  ClearFound();
  // Any earlier found cell is cleared first, so at most one cell is found. A cell outside the data
  // rows or side columns leaves none found.
  if (gridRow < 1 || gridRow > ItemRowCount() || !IsSideColumn(col)) return;
  FFoundCell = CellKey(col, gridRow);
  FFound = range;
  emit dataChanged(index(gridRow - 1, col), index(gridRow - 1, col));
}

void TDiffGridModel::ClearFound() {
  if (FFoundCell == 0) return;
  const int gridRow = RowOfKey(FFoundCell);
  FFoundCell = 0;
  // Both side columns of the row are repainted, because the key is not decoded into its column.
  if (gridRow <= ItemRowCount()) emit dataChanged(index(gridRow - 1, 1), index(gridRow - 1, 2));
}

TRefilledRows TDiffGridModel::SetTextRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right,
                                          bool ignoreCase, const TRowsChange& change) {
  // Rows are kept only when the old and new rows are both non-empty text rows with the same case
  // option. A caller-named stretch (change.All false) is refilled as given. The returned triple is
  // the refilled stretch, and a reset returns the default.
  if (!FFolderRows && ignoreCase == FIgnoreCase && FRows > 0 && !items.isEmpty()) {
    if (!change.All) {
      RefillStretch(items, left, right, int(change.First), int(change.Count), int(change.NewCount));
      return {false, int(change.First), int(change.NewCount)};
    }
    // Rows let go of (ReleaseLines) are no rows to keep.
    const auto [prefix, suffix] = FItems.size() == FRows ? KeptRows(items, left, right) : std::pair{0, 0};
    // For example, with 100 old rows, 102 new rows, a prefix of 40 and a suffix of 55, the 5 old
    // rows from 40 on become 7 new ones.
    if (prefix + suffix > 0) {
      const int count = int(items.size()) - prefix - suffix;
      RefillStretch(items, left, right, prefix, FRows - prefix - suffix, count);
      return {false, prefix, count};
    }
  }
  beginResetModel();
  Fill(items);
  SetLines(left, right);
  FLeft.clear();
  FRight.clear();
  FNewer.clear();
  FFolderRows = false;
  FIgnoreCase = ignoreCase;
  endResetModel();
  return {};
}

// A side whose lines are not the very same as before drops its syntax tokens: its line numbers
// may name other lines now.
void TDiffGridModel::SetLines(const TLineStore& left, const TLineStore& right) {
  if (!left.SameChunks(FLeftLines)) FSyntax[sdLeft].Clear();
  if (!right.SameChunks(FRightLines)) FSyntax[sdRight].Clear();
  FLeftLines = left;
  FRightLines = right;
}

void TDiffGridModel::SetSyntaxLanguage(TSide side, const QString& language) {
  // A language change repaints only that side's column.
  if (language == FSyntax[side].Language()) return;
  FSyntax[side].SetLanguage(language);
  if (FRows > 0) emit dataChanged(index(0, ColumnOf(side)), index(FRows - 1, ColumnOf(side)));
}

void TDiffGridModel::SetSyntaxShown(bool on) {
  if (on == FSyntaxShown) return;
  FSyntaxShown = on;
  if (FRows > 0) emit dataChanged(index(0, 1), index(FRows - 1, ColumnCount - 1));
}

// Old model row oldRow and new model row `row` show the same kind and the same line strings (and
// so the same change range, which only the lines give).
bool TDiffGridModel::SameRow(int oldRow, const TDiffItems& items, const TLineStore& left, const TLineStore& right,
                             int row) const {
  const TDiffItem& was = FItems[oldRow];
  const TDiffItem& is = items[row];
  return was.Kind == is.Kind && SameLine(FLeftLines, was.LeftIndex, left, is.LeftIndex) &&
         SameLine(FRightLines, was.RightIndex, right, is.RightIndex);
}

// How many rows at the start and at the end the new rows share with the old ones. A row with an
// edited cell is never kept: its cell shows the edit, not its line.
std::pair<int, int> TDiffGridModel::KeptRows(const TDiffItems& items, const TLineStore& left,
                                             const TLineStore& right) const {
  // Edited rows bound both ends, so every edit falls inside the refilled stretch. For example,
  // with 10 rows and an edit at model row 3, the prefix is at most 3 and the suffix at most 10-1-3
  // = 6. Limiting the suffix to common - prefix keeps the two from overlapping.
  const int count = int(items.size());
  int firstEdited = FRows, lastEdited = -1;  // model rows
  for (auto cell = FEditedCells.keyBegin(); cell != FEditedCells.keyEnd(); ++cell) {
    firstEdited = std::min(firstEdited, RowOfKey(*cell) - 1);
    lastEdited = std::max(lastEdited, RowOfKey(*cell) - 1);
  }
  const int common = std::min(FRows, count);
  int prefix = 0;
  while (prefix < std::min(common, firstEdited) && SameRow(prefix, items, left, right, prefix)) ++prefix;
  int suffix = 0;
  const int suffixLimit = std::min(common - prefix, FRows - 1 - lastEdited);
  while (suffix < suffixLimit && SameRow(FRows - 1 - suffix, items, left, right, count - 1 - suffix)) ++suffix;
  return {prefix, suffix};
}

// Replaces oldCount rows from `first` on by count new ones: the surplus is removed or the lack
// inserted at the stretch's end, and the rest of the stretch changes in place. The rows after the
// stretch move, their ranges with them.
void TDiffGridModel::RefillStretch(const TDiffItems& items, const TLineStore& left, const TLineStore& right,
                                   int first, int oldCount, int count) {
  // Ranges before the stretch keep their key, ranges after it move by shift, and those inside are
  // dropped to be recomputed. replace runs between begin and end, so views see the new row count
  // when end is called.
  const int shift = count - oldCount;
  const auto replace = [&] {
    QHash<int, TRowHighlight> kept;
    for (auto row = FHighlights.cbegin(); row != FHighlights.cend(); ++row) {
      const int modelRow = row.key() - 1;
      if (modelRow < first) kept.insert(row.key(), row.value());
      else if (modelRow >= first + oldCount) kept.insert(row.key() + shift, row.value());
    }
    Fill(items);
    SetLines(left, right);
    FHighlights.swap(kept);
  };
  if (shift < 0) {
    // For example, with first 40, 5 old rows and 3 new ones, rows 43..44 are removed; with 7 new
    // rows, rows 45..46 are inserted.
    beginRemoveRows({}, first + count, first + oldCount - 1);
    replace();
    endRemoveRows();
  } else if (shift > 0) {
    beginInsertRows({}, first + oldCount, first + count - 1);
    replace();
    endInsertRows();
  } else {
    replace();
  }
  // The stretch shows other lines; the rows after it, other row numbers.
  const int lastChanged = shift != 0 ? FRows - 1 : first + count - 1;
  if (lastChanged >= first) emit dataChanged(index(first, 0), index(lastChanged, 2));
}

// The row count and the view's rows stay as they are, but with FItems empty every cell reads as
// empty. Folder rows carry no line stores, so they are left untouched.
void TDiffGridModel::ReleaseLines() {
  if (FFolderRows) return;
  FItems = {};
  FLeftLines = {};
  FRightLines = {};
  FEditedCells.clear();
  FHighlights.clear();
  FLongLines.clear();
  for (TSyntaxLines& syntax : FSyntax) syntax.Clear();
}

// Clearing the line stores makes line numbers, syntax and change ranges empty for these rows.
void TDiffGridModel::SetFolderRows(const TDiffItems& items, const QStringList& leftTexts,
                                   const QStringList& rightTexts, const QList<TNewerSide>& newer) {
  beginResetModel();
  Fill(items);
  FLeft = leftTexts;
  FRight = rightTexts;
  FLeftLines = {};
  FRightLines = {};
  FLongLines.clear();
  FNewer = newer;
  FFolderRows = true;
  endResetModel();
}

// Column 0 is accepted as well. An edit stays until the next Fill, and the cell's text is served
// from it instead of from its line.
void TDiffGridModel::SetCellText(int col, int gridRow, const QString& text) {
  if (gridRow < 1 || gridRow > ItemRowCount() || col < 0 || col > 2) return;
  FEditedCells.insert(CellKey(col, gridRow), text);
  FHighlights.remove(gridRow);  // both sides' ranges depend on the edited text
  emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, 2));
}

// The search alternates outward from nearRow, checking above first. For example, with near model
// row 4 and matches at 2 and 6, row 2 is found at distance 2 and grid row 3 is returned. The loop
// stops once both directions are past the ends.
int TDiffGridModel::RowOfLine(TSide side, qint32 line, int nearRow) const {
  if (FFolderRows || line < 0) return -1;
  const auto shows = [&](int item) { return item >= 0 && item < FItems.size() && LineOf(FItems[item], side) == line; };
  const int near = std::clamp(nearRow - 1, 0, std::max(FRows - 1, 0));
  for (int distance = 0; distance < FRows; ++distance) {
    if (shows(near - distance)) return near - distance + 1;
    if (shows(near + distance)) return near + distance + 1;
    if (near - distance < 0 && near + distance >= FRows) break;
  }
  return -1;
}

// In folder mode a row's text shows only when its item has a line on that side. Lines longer than
// LongLineBytes are served through the long-line cache.
QString TDiffGridModel::SideText(int col, int itemIndex) const {
  const TDiffItem& item = FItems[itemIndex];
  const TSide side = SideOfColumn(col);
  const int line = LineOf(item, side);
  if (FFolderRows) {
    const QStringList& texts = *std::array{&FLeft, &FRight}[side];
    return line >= 0 && itemIndex < texts.size() ? texts[itemIndex] : QString();
  }
  const TLineStore& lines = LinesOf(side);
  if (line < 0 || line >= lines.size()) return QString();
  return lines.Utf8(line).size() > LongLineBytes ? LongLineText(lines, line) : lines.Text(line);
}

// A cached string is matched by the line's byte address and size through RecentFirst with a limit
// of 4. A new string, together with the line's owner, is made only when nothing matches.
QString TDiffGridModel::LongLineText(const TLineStore& lines, qint32 line) const {
  const QByteArrayView utf8 = lines.Utf8(line);
  return RecentFirst(
             FLongLines, 4,
             [&](const TLongLine& kept) { return kept.Utf8 == utf8.data() && kept.Size == utf8.size(); },
             [&] { return TLongLine{utf8.data(), utf8.size(), lines.OwnerOf(line), lines.Text(line)}; })
      .Text;
}

QString TDiffGridModel::CellText(int col, int gridRow) const {
  // Column 0 shows the grid row number. An edited text takes precedence over the line's text.
  if (col == 0) return gridRow >= 1 && gridRow <= FRows ? QString::number(gridRow) : QString();
  if (gridRow < 1 || gridRow > FRows || !IsSideColumn(col) || gridRow > FItems.size()) return QString();
  if (!FEditedCells.isEmpty()) {
    const auto edited = FEditedCells.constFind(CellKey(col, gridRow));
    if (edited != FEditedCells.constEnd()) return *edited;
  }
  return SideText(col, gridRow - 1);
}

int TDiffGridModel::LineNumberDigits() const {
  if (FFolderRows) return 0;
  // The width follows the larger store: 1234 lines gives 4 digits.
  return int(QString::number(std::max(FLeftLines.size(), FRightLines.size())).size());
}

QVariant TDiffGridModel::LineNumber(int col, int gridRow) const {
  if (FFolderRows || gridRow < 1 || gridRow > FRows || gridRow > FItems.size() || !IsSideColumn(col)) return {};
  const int line = LineOf(FItems[gridRow - 1], SideOfColumn(col));
  // Line numbers shown are one-based; a side without a line gives none.
  return line >= 0 ? QVariant(line + 1) : QVariant();
}

bool TDiffGridModel::Moved(int col, int gridRow) const {
  if (FFolderRows || gridRow < 1 || gridRow > FRows) return false;
  // Column 0 counts as moved when the row has a counterpart row.
  if (IsSideColumn(col)) return FMoved.IsMoved(gridRow - 1, SideOfColumn(col));
  return FMoved.CounterpartOf(gridRow - 1) >= 0;
}

int TDiffGridModel::MovedCounterpart(int gridRow) const {
  if (FFolderRows || gridRow < 1 || gridRow > FRows) return -1;
  const qsizetype item = FMoved.CounterpartOf(gridRow - 1);
  return item >= 0 ? int(item) + 1 : -1;
}

TDiffKind TDiffGridModel::RowKind(int gridRow) const {
  return gridRow >= 1 && gridRow <= FRows && gridRow <= FItems.size() ? FItems[gridRow - 1].Kind : dkEqual;
}

TNewerSide TDiffGridModel::NewerSide(int gridRow) const {
  // A row beyond the newer-side list has no newer side.
  return FFolderRows && gridRow >= 1 ? FNewer.value(gridRow - 1, nsNone) : nsNone;
}

// The ranges of a changed row with a line on each side, for both sides at once.
QVariant TDiffGridModel::Highlight(int col, int gridRow) const {
  // Ranges are computed once per row for both sides and cached until an edit or a refill drops
  // them; FHighlightComputations counts these computations.
  if (FFolderRows || !IsSideColumn(col) || RowKind(gridRow) != dkDifferent) return {};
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

TChangeRange TDiffGridModel::ChangeRange(int gridRow) const {
  if (FFolderRows || RowKind(gridRow) != dkDifferent) return {};
  const TDiffItem& item = FItems[gridRow - 1];
  std::array<QByteArrayView, SideCount> lines;
  for (TSide side : AllSides()) {
    const TLineStore& store = LinesOf(side);
    // A row whose line lies past its store gives an empty range. Short lines are compared directly
    // on their UTF-8 bytes.
    if (LineOf(item, side) >= store.size()) return {};
    lines[side] = store.Utf8(LineOf(item, side));
  }
  if (lines[sdLeft].size() <= LongLineBytes && lines[sdRight].size() <= LongLineBytes)
    return ChangeRangeOf(lines[sdLeft], lines[sdRight]);
  // Long lines are compared once while they are asked for, in the strings painting made of them.
  const auto sameLines = [&](const TLongRange& kept) {
    // A kept range also needs both owners to be alive, so a store freed and reused at the same
    // address does not match.
    return std::ranges::all_of(AllSides(), [&](TSide side) {
      return kept.Lines[side].data() == lines[side].data() && kept.Lines[side].size() == lines[side].size() &&
             !kept.Owners[side].expired();
    });
  };
  const auto compare = [&] {
    TLongRange made{lines, {}, {}};
    for (TSide side : AllSides()) made.Owners[side] = LinesOf(side).OwnerOf(LineOf(item, side));
    made.Range = ChangeRangeOf(SideText(ColumnOf(sdLeft), gridRow - 1), SideText(ColumnOf(sdRight), gridRow - 1));
    return made;
  };
  return RecentFirst(FLongRanges, 4, sameLines, compare).Range;
}

// Asked for by painting only, so only the lines on screen are coloured; an edited cell's text is
// coloured as it stands, without being kept.
QVariant TDiffGridModel::Syntax(int col, int gridRow) const {
  // An edited cell's text is tokenised fresh each time. Lines longer than MaxSyntaxLine, or a side
  // without colours, get no tokens.
  if (!FSyntaxShown || FFolderRows || !IsSideColumn(col) || gridRow < 1 || gridRow > FRows || gridRow > FItems.size())
    return {};
  const TSide side = SideOfColumn(col);
  TSyntaxLines& syntax = FSyntax[side];
  const qint32 line = LineOf(FItems[gridRow - 1], side);
  const TLineStore& lines = LinesOf(side);
  if (!syntax.Colours() || line < 0 || line >= lines.size() || lines.Utf8(line).size() > MaxSyntaxLine) return {};
  if (!FEditedCells.isEmpty()) {
    const auto edited = FEditedCells.constFind(CellKey(col, gridRow));
    if (edited != FEditedCells.constEnd()) return QVariant::fromValue(syntax.TokensOf(*edited));
  }
  return QVariant::fromValue(syntax.Tokens(line, [&] { return lines.Text(line); }));
}

// The side indexes the pair, so the order of FLeftLines and FRightLines here must follow the TSide
// values.
const TLineStore& TDiffGridModel::LinesOf(TSide side) const { return *std::array{&FLeftLines, &FRightLines}[side]; }

int TDiffGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ItemRowCount(); }

int TDiffGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TDiffGridModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  // The grid numbers rows one higher than the model, because grid row 0 is the header band.
  const int gridRow = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole: return CellText(index.column(), gridRow);
    case grRowKind: return int(RowKind(gridRow));
    case grHighlight: return Highlight(index.column(), gridRow);
    case grNewerSide: return int(NewerSide(gridRow));
    case grLineNumber: return LineNumber(index.column(), gridRow);
    case grMoved: return Moved(index.column(), gridRow);
    case grSyntax: return Syntax(index.column(), gridRow);
    case grFound:
      // Only the one found cell carries a range; every other cell gets none.
      return FFoundCell != 0 && FFoundCell == CellKey(index.column(), gridRow) ? QVariant::fromValue(FFound) : QVariant();
    default: return {};
  }
}
