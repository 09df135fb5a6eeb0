#include "view/diffgrid.h"

#include "view/rowheights.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The header band, grid row 0: painted by the grid's delegate like the data cells.
class THeaderBand : public QHeaderView {
public:
  explicit THeaderBand(TDiffGrid* grid) : QHeaderView(Qt::Horizontal, grid), FGrid(grid) {}

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    FGrid->Delegate().PaintHeaderCell(*painter, rect, logicalIndex);
  }

private:
  TDiffGrid* FGrid;
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

}  // namespace

TDiffGrid::TDiffGrid(QWidget* parent) : QTableView(parent), FDelegate(new TDiffGridDelegate(this)) {
  setHorizontalHeader(new THeaderBand(this));
  setItemDelegate(FDelegate);
  setModel(&FModel);
  setShowGrid(false);
  setWordWrap(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setCornerButtonEnabled(false);
  SetUpRowHeader(verticalHeader());
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(0);
  // Where there are no cells the grid shows the button face, in the look applied now and later.
  viewport()->setBackgroundRole(QPalette::Button);
  MeasureFont();
  FollowModelRows();
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TDiffGrid::FollowTallText);
}

// The rows' header: hidden, every row resizable and a base row high until measured.
void TDiffGrid::SetUpRowHeader(QHeaderView* rows) {
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Interactive);
  rows->setMinimumSectionSize(1);
  // The tallest row the toolkit takes: a cell of a very long line (MaxCellTextHeight).
  rows->setMaximumSectionSize(MaxCellTextHeight + 2 * CellTextMargin);
  if (FMeasurer) rows->setDefaultSectionSize(BaseRowHeight());
}

// A header keeps the room of the most rows it ever held, 8 bytes a row. When a comparison of
// millions of rows gives way to a much smaller one, a fresh header gives that room back.
void TDiffGrid::ReleaseRowRoom(int rowsBefore) {
  constexpr int kRowsWorthReleasing = 1 << 20;
  if (rowsBefore < kRowsWorthReleasing || FModel.rowCount() > rowsBefore / 2) return;
  auto* rows = new QHeaderView(Qt::Vertical, this);
  SetUpRowHeader(rows);
  setVerticalHeader(rows);
}

// The measured flags follow the model's rows: new rows are base rows until shown.
void TDiffGrid::FollowModelRows() {
  connect(&FModel, &QAbstractItemModel::modelReset, this, [this] { FMeasured.assign(size_t(FModel.rowCount()), false); });
  connect(&FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    FMeasured.insert(FMeasured.begin() + std::min<qsizetype>(first, qsizetype(FMeasured.size())), size_t(last - first + 1), false);
  });
  connect(&FModel, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
    const auto begin = FMeasured.begin() + std::min<qsizetype>(first, qsizetype(FMeasured.size()));
    FMeasured.erase(begin, begin + std::min<qsizetype>(last - first + 1, FMeasured.end() - begin));
  });
}

TDiffGrid::~TDiffGrid() = default;

void TDiffGrid::SetColors(const TGridColors& colors) {
  FDelegate->SetColors(colors);
  viewport()->update();
}

// Rows are measured in the grid's font, and the lowest row is one line of it.
void TDiffGrid::MeasureFont() {
  FMeasurer = std::make_unique<TRowHeightMeasurer>(font());
  verticalHeader()->setDefaultSectionSize(FMeasurer->BaseRowHeight());
}

void TDiffGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  const int top = TopRow();
  MeasureFont();  // every row takes the new base height
  SetTopRow(top);
  UpdateAllRowHeights();
}

int TDiffGrid::BaseRowHeight() const { return FMeasurer->BaseRowHeight(); }

// The side's line numbers show with the row numbers.
int TDiffGrid::LineNumberWidth() const {
  return ColWidth(0) > 0 ? LineNumberRoom(fontMetrics(), FModel.LineNumberDigits()) : 0;
}

int TDiffGrid::TextWidth(int col) const { return ColWidth(col) - 2 * CellTextMargin - LineNumberWidth(); }

// The widths the cells' texts are laid out in, and the room of a badge.
TDiffGrid::TTextWidths TDiffGrid::TextWidths() const {
  return {TextWidth(1), TextWidth(2), NewBadgeRoom(fontMetrics())};
}

int TDiffGrid::MeasureRow(int row, const TTextWidths& widths) {
  if (!FWrapping) return BaseRowHeight();
  const TNewerSide newer = FModel.NewerSide(row);
  const auto width = [&](int col) { return col == 1 ? widths.Left : widths.Right; };
  const auto box = [&](int col) { return width(col) - (HasNewBadge(col, newer) ? widths.BadgeRoom : 0); };
  return FMeasurer->RowHeight(FModel.CellText(1, row), FModel.CellText(2, row), box(1), box(2));
}

void TDiffGrid::SetWrapping(bool wrap) {
  if (wrap == FWrapping) return;
  FWrapping = wrap;
  FTextScroll = 0;
  UpdateAllRowHeights();
  viewport()->update();
}

void TDiffGrid::SetTextScroll(int pixels) {
  if (pixels == FTextScroll) return;
  FTextScroll = pixels;
  viewport()->update();
}

void TDiffGrid::UpdateRowHeight(int row) {
  if (row < 1 || row >= RowCount()) return;
  setRowHeight(row - 1, MeasureRow(row, TextWidths()));
  if (size_t(row - 1) < FMeasured.size()) FMeasured[size_t(row - 1)] = true;
}

// The top row stays on top: the scroll position is kept in rows, not in pixels. Rows measured
// before go back to the base height; the rows shown are measured again at once, the others when
// they are shown.
void TDiffGrid::UpdateAllRowHeights() {
  const int top = TopRow();
  FMeasured.resize(size_t(FModel.rowCount()), false);
  ForgetMeasuredRows(0, int(FMeasured.size()));
  MeasureRowsAgain(top);
}

// After a reset of the model every row has the header's default height, which is the base height,
// and no row is measured (FollowModelRows): there is nothing to forget, and asking each of millions
// of rows for its height takes a while.
void TDiffGrid::UpdateRowHeightsAfterReset() { MeasureRowsAgain(TopRow()); }

void TDiffGrid::MeasureRowsAgain(int top) {
  horizontalHeader()->setFixedHeight(RoundHalfEven(1.5 * BaseRowHeight()));
  FMeasuredWidths = TextWidths();
  updateGeometries();
  SetTopRow(top);
  MeasureShownRows();
}

// Rows first..first + count - 1 (model rows) become base rows, to be measured when shown.
void TDiffGrid::ForgetMeasuredRows(int first, int count) const {
  QHeaderView* rows = verticalHeader();
  const bool blocked = rows->blockSignals(true);
  const int base = BaseRowHeight();
  const int end = std::min(first + count, int(FMeasured.size()));
  // By size, not by flag: a height set by hand or kept from rows before goes too.
  for (int i = std::max(first, 0); i < end; ++i) {
    FMeasured[size_t(i)] = false;
    if (rows->sectionSize(i) != base) rows->resizeSection(i, base);
  }
  rows->blockSignals(blocked);
}

void TDiffGrid::MeasureModelRow(int modelRow) const {
  if (modelRow < 0 || size_t(modelRow) >= FMeasured.size() || FMeasured[size_t(modelRow)]) return;
  FMeasured[size_t(modelRow)] = true;
  const int height = const_cast<TDiffGrid*>(this)->MeasureRow(modelRow + 1, TextWidths());
  QHeaderView* rows = verticalHeader();
  const int before = rows->sectionSize(modelRow);
  if (before == height) return;
  const bool above = modelRow < rowAt(0);
  const bool blocked = rows->blockSignals(true);
  rows->resizeSection(modelRow, height);
  rows->blockSignals(blocked);
  if (!above) return;
  // A row above the top row grows or shrinks: the view follows, so the top row stays on top.
  // Whoever follows the scroll bar meanwhile sees the rows as they are after the move.
  auto* grid = const_cast<TDiffGrid*>(this);
  const bool measuring = std::exchange(FMeasuring, true);
  grid->updateGeometries();
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + height - before);
  FMeasuring = measuring;
}

// From the top row down, a screen's worth of rows below the viewport too, so that paging down
// finds its rows measured; the rows above the top row stay as they are, so the top row does not
// move.
void TDiffGrid::MeasureShownRows() const {
  if (FMeasured.empty() || FMeasuring) return;
  const int first = std::max(rowAt(0), 0);
  const int reach = 2 * viewport()->height();
  bool changed = false;
  for (int row = first, y = 0; row < int(FMeasured.size()) && y <= reach; ++row) {
    if (!FMeasured[size_t(row)]) {
      const int before = rowHeight(row);
      MeasureModelRow(row);
      changed = changed || rowHeight(row) != before;
    }
    y += rowHeight(row);
  }
  if (!changed) return;
  auto* grid = const_cast<TDiffGrid*>(this);
  grid->updateGeometries();
  grid->viewport()->update();
}

void TDiffGrid::updateGeometries() {
  QTableView::updateGeometries();
  FSingleStep = verticalScrollBar()->singleStep();
  FPageStep = verticalScrollBar()->pageStep();
  FollowTallText();
}

// How many times faster than its row the text of a cell scrolls (view/celltext.h).
int TDiffGrid::TextSpeed(int col, int row) const {
  const QString text = FModel.CellText(col, row);
  const int shown = rowHeight(row - 1) - 2 * CellTextMargin;
  const int view = viewport()->height();
  if (text.size() <= LongCellText || shown <= view) return 1;
  const int height = LongCellTextLines(text, font(), TextWidth(col)).Height;
  return height <= shown ? 1 : int(std::ceil(double(height - view) / (shown - view)));
}

// A step of the scroll bar moves the text at the top as far as elsewhere: in a row whose text
// scrolls faster than the row, the steps are shortened by as much.
void TDiffGrid::FollowTallText() {
  const int modelRow = rowAt(0);
  int speed = 1;
  if (modelRow >= 0 && rowHeight(modelRow) > MaxCellTextHeight)
    for (const TSide side : AllSides()) speed = std::max(speed, TextSpeed(ColumnOf(side), modelRow + 1));
  QScrollBar* scroll = verticalScrollBar();
  scroll->setSingleStep(std::max(1, FSingleStep / speed));
  scroll->setPageStep(std::max(1, FPageStep / speed));
}

void TDiffGrid::paintEvent(QPaintEvent* event) {
  MeasureShownRows();
  QTableView::paintEvent(event);
}

bool TDiffGrid::HeightsMeasuredForPresentWidths() const { return FMeasuredWidths == TextWidths(); }

// Rows firstRow to firstRow + count - 1 only: measured now when they are few, otherwise when shown.
void TDiffGrid::UpdateRowHeights(int firstRow, int count) {
  constexpr int kMeasuredAtOnce = 1000;
  if (count > kMeasuredAtOnce) {
    ForgetMeasuredRows(firstRow - 1, count);
    updateGeometries();
    viewport()->update();
    return;
  }
  const TTextWidths widths = TextWidths();
  QList<int> heights(count);
  for (int i = 0; i < count; ++i) heights[i] = MeasureRow(firstRow + i, widths);
  ResizeRows(firstRow, heights);
  for (int i = 0; i < count; ++i)
    if (size_t(firstRow - 1 + i) < FMeasured.size()) FMeasured[size_t(firstRow - 1 + i)] = true;
}

TDiffGrid::TPosition TDiffGrid::Position() const { return {Row(), Col(), TopRow()}; }

void TDiffGrid::Restore(const TPosition& position) {
  SetRow(std::min(position.Row, RowCount() - 1));
  SetCol(position.Col);
  SetTopRow(std::min(position.TopRow, RowCount() - 1));
}

void TDiffGrid::FillTextRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right,
                             bool ignoreCase, const TRowsChange& change) {
  const TPosition position = Position();
  const bool heightsKept = HeightsMeasuredForPresentWidths();
  const int rowsBefore = FModel.rowCount();
  const TRefilledRows refilled = FModel.SetTextRows(items, left, right, ignoreCase, change);
  if (refilled.All) ReleaseRowRoom(rowsBefore);
  // A line number with one more figure narrows every text cell.
  if (refilled.All) UpdateRowHeightsAfterReset();
  else if (!heightsKept || !HeightsMeasuredForPresentWidths()) UpdateAllRowHeights();
  else UpdateRowHeights(refilled.First + 1, refilled.Count);
  Restore(position);
}

void TDiffGrid::FillFolderRows(const TDiffItems& items, const QStringList& leftTexts, const QStringList& rightTexts,
                               const QList<TNewerSide>& newer) {
  const TPosition position = Position();
  const int rowsBefore = FModel.rowCount();
  FModel.SetFolderRows(items, leftTexts, rightTexts, newer);
  ReleaseRowRoom(rowsBefore);
  Restore(position);
}

void TDiffGrid::ShowEditedLine(TSide side, qint32 line, const QString& text, int nearRow) {
  const int row = FModel.RowOfLine(side, line, nearRow);
  if (row < 1) return;
  const int top = TopRow();
  FModel.SetCellText(ColumnOf(side), row, text);
  UpdateRowHeight(row);
  SetTopRow(top);
  InvalidateRow(row);
}

void TDiffGrid::ShowFoundText(int col, int row, qsizetype start, qsizetype length) {
  FModel.SetFound(col, row, {qint32(start), qint32(length)});
  ScrollToText(col, row, start);
}

void TDiffGrid::ScrollToText(int col, int row, qsizetype start) {
  if (row < 1 || row >= RowCount()) return;
  const QString text = FModel.CellText(col, row);
  const int lineTop = CellLineTop(text, font(), TextWidth(col), start, viewport());
  const int lineHeight = BaseRowHeight();
  const int view = viewport()->height();
  QScrollBar* scroll = verticalScrollBar();
  const int shown = rowHeight(row - 1) - 2 * CellTextMargin;
  if (text.size() > LongCellText && shown > MaxCellTextHeight - 1) {
    // The text scrolls faster than its row: the view goes where the line is painted mid-view.
    const int height = LongCellTextLines(text, font(), TextWidth(col)).Height;
    const int cellTop = rowViewportPosition(row - 1) + scroll->value() + CellTextMargin;
    scroll->setValue(cellTop + ViewTopForText(lineTop - (view - lineHeight) / 2, shown, height, view));
    return;
  }
  const int top = rowViewportPosition(row - 1) + CellTextMargin + lineTop;
  if (top >= 0 && top + lineHeight <= view) return;
  scroll->setValue(scroll->value() + top - (view - lineHeight) / 2);
}

int TDiffGrid::Row() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : FixedRows();
}

int TDiffGrid::Col() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() : 1;
}

void TDiffGrid::SetRow(int row) {
  row = std::clamp(row, FixedRows(), RowCount() - 1);
  const QModelIndex target = FModel.index(row - 1, std::clamp(Col(), 0, ColCount() - 1));
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDiffGrid::SetCol(int col) {
  const QModelIndex target = FModel.index(Row() - 1, std::clamp(col, 0, ColCount() - 1));
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TDiffGrid::TopRow() const {
  const int modelRow = rowAt(0);
  return modelRow >= 0 ? modelRow + 1 : FixedRows();
}

void TDiffGrid::SetTopRow(int row) {
  row = std::clamp(row, FixedRows(), RowCount() - 1);
  verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row - 1));
}

void TDiffGrid::ShowRowWhole(int row) {
  if (row < FixedRows() || row >= RowCount()) return;
  scrollTo(FModel.index(row - 1, std::clamp(Col(), 0, ColCount() - 1)), EnsureVisible);
}

// A row not yet measured counts as one line high: the target and the rows that come into view
// before it are measured, and the view goes there again until they hold still.
void TDiffGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return QTableView::scrollTo(index, hint);
  constexpr int kTries = 8;
  for (int i = 0; i < kTries; ++i) {
    MeasureModelRow(index.row());
    QTableView::scrollTo(index, hint);
    const int position = verticalScrollBar()->value();
    MeasureShownRows();
    QTableView::scrollTo(index, hint);
    if (verticalScrollBar()->value() == position) return;
  }
}

int TDiffGrid::VisibleRowCount() const {
  MeasureShownRows();
  const int height = viewport()->height();
  int count = 0;
  for (int modelRow = std::max(rowAt(0), 0); modelRow < FModel.ItemRowCount(); ++modelRow) {
    const int top = rowViewportPosition(modelRow);
    if (top + rowHeight(modelRow) > height) break;
    if (top >= 0) ++count;
  }
  return count;
}

int TDiffGrid::RowHeight(int row) const {
  if (row == 0) return horizontalHeader()->height();
  MeasureModelRow(row - 1);
  return rowHeight(row - 1);
}

void TDiffGrid::SetRowHeight(int row, int height) {
  FMeasuredWidths.reset();
  if (row == 0) return horizontalHeader()->setFixedHeight(height);
  if (size_t(row - 1) < FMeasured.size()) FMeasured[size_t(row - 1)] = true;  // set, not to be measured
  setRowHeight(row - 1, height);
}

void TDiffGrid::SetRowHeights(int headerHeight, const QList<int>& heights) {
  horizontalHeader()->setFixedHeight(headerHeight);
  ResizeRows(1, heights);
  const size_t end = std::min(size_t(heights.size()), FMeasured.size());
  std::fill(FMeasured.begin(), FMeasured.begin() + qsizetype(end), true);
}

// Section by section with the header's updates and signals off: otherwise every resize
// recomputes all section positions and a large comparison takes seconds.
void TDiffGrid::ResizeRows(int firstRow, const QList<int>& heights) {
  QHeaderView* rows = verticalHeader();
  rows->setUpdatesEnabled(false);
  const bool blocked = rows->blockSignals(true);
  const int first = firstRow - 1;
  const int end = int(std::min<qsizetype>(first + heights.size(), FModel.ItemRowCount()));
  // Most rows keep their height (after new rows, the one-line height they start with).
  for (int i = first; i < end; ++i)
    if (rows->sectionSize(i) != heights[i - first]) rows->resizeSection(i, heights[i - first]);
  rows->blockSignals(blocked);
  rows->setUpdatesEnabled(true);
  updateGeometries();
  viewport()->update();
}


QRect TDiffGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  if (row == 0) {
    const QHeaderView* band = horizontalHeader();
    return QRect(band->x() + band->sectionViewportPosition(col), band->y(), band->sectionSize(col), band->height());
  }
  return visualRect(FModel.index(row - 1, col)).translated(viewport()->pos());
}

bool TDiffGrid::MouseToCell(const QPoint& point, int& col, int& row) const {
  const QHeaderView* band = horizontalHeader();
  if (band->geometry().contains(point)) {
    col = band->logicalIndexAt(point.x() - band->x());
    row = 0;
    return col >= 0;
  }
  const QModelIndex index = indexAt(point - viewport()->pos());
  if (!index.isValid()) return false;
  col = index.column();
  row = index.row() + 1;
  return true;
}

void TDiffGrid::InvalidateRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  if (row == 0) {
    horizontalHeader()->viewport()->update();
    return;
  }
  const int top = rowViewportPosition(row - 1);
  viewport()->update(QRect(0, top, viewport()->width(), rowHeight(row - 1)));
}

void TDiffGrid::SetHorizontalLines(bool on) {
  FDelegate->SetHorizontalLines(on);
  viewport()->update();
}

void TDiffGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.row() != previous.row() || current.column() != previous.column())
    emit SelectCell(current.column(), current.row() + 1);
}
