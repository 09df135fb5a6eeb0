/*
 * Shows a TMergeModel through a TMergeDelegate, with rows of one height and all shown columns of
 * one width, so the panes scroll sideways together. SetDocument builds a fresh model, measures the
 * widest line of the three sides and sizes the line-number gutter. The document's ChunkChanged
 * then widens the columns for longer edited merged lines. The current chunk is derived from the
 * selected row: currentChanged passes it to the delegate and emits CurrentChunkChanged. Commands
 * ask the document for a chunk and hand it to GoToChunk, which selects the chunk's first row and
 * can keep the scroll position.
 */
#include "mergeview/mergeview.h"

#include "mergeview/mergedelegate.h"
#include "mergeview/mergemodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a line is not given room to scroll to its end (a column of millions of pixels).
constexpr qsizetype kWidestLineShown = 20000;
// Pixels added after the gutter and the widest line.
constexpr int kColumnMargin = 16;

qsizetype WidestLineOf(const TMergeText& text) {
  qsizetype widest = 0;
  // The scan stops at the first line that reaches the cap, so a file with a huge line costs no
  // full pass.
  for (qsizetype i = 0; i < text.LineCount() && widest < kWidestLineShown; ++i) {
    const TLineSpan span = text.Line(i);
    widest = std::max(widest, span.End - span.Begin);
  }
  return std::min(widest, kWidestLineShown);
}

}  // namespace

TMergeView::TMergeView(QWidget* parent) : QTableView(parent), FDelegate(new TMergeDelegate(this)) {
  setItemDelegate(FDelegate);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A cell's editor opens on a double click or through EditMergedLine.
  setEditTriggers(QAbstractItemView::DoubleClicked);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Rows of one height: no row is measured, however many there are.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Column widths come only from LayoutColumns.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  ApplyFont();
}

TMergeView::~TMergeView() {
  // The model goes before the view lets go of it.
  setModel(nullptr);
}

void TMergeView::ApplyFont() {
  // Rows are the font's height plus 4 pixels; this is redone on a font change.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void TMergeView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    ApplyFont();
    LayoutColumns();
  }
  QTableView::changeEvent(event);
}

void TMergeView::resizeEvent(QResizeEvent* event) {
  // The base class runs first so the viewport already has its new width.
  QTableView::resizeEvent(event);
  LayoutColumns();
}

void TMergeView::LayoutColumns() {
  if (!model()) return;
  int shown = 0;
  for (int col = 0; col < model()->columnCount(); ++col) shown += isColumnHidden(col) ? 0 : 1;
  // With every column hidden there is no share to hand out.
  if (shown == 0) return;
  const QFontMetrics metrics = fontMetrics();
  // Advances are fractional: a whole pixel per character would fall short on a long line.
  const double advance = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
  // The widest line measured in 'M' advances and capped at 1 << 24 pixels so it fits an int. For
  // example, 100 characters at 7.8 pixels give 780.
  const int text = int(std::min(std::ceil(double(FWidestLine) * advance), double(1 << 24)));
  const int share = viewport()->width() / shown;
  // For example, a viewport 900 pixels wide with three shown columns gives a share of 300. With a
  // 30-pixel gutter, 780 of text and the 16-pixel margin, every column is 826 wide.
  const int width = std::max(share, FDelegate->GutterWidth(metrics) + text + kColumnMargin);
  for (int col = 0; col < model()->columnCount(); ++col)
    if (!isColumnHidden(col)) horizontalHeader()->resizeSection(col, width);
}

// An edited merged line may be wider than any line of the three files.
void TMergeView::WidenForChunk(qsizetype chunk) {
  if (!FDocument || chunk < 0 || chunk >= FDocument->ChunkCount()) return;
  const TLineRange lines = FDocument->MergedLines(chunk);
  const qsizetype before = FWidestLine;
  for (qint32 line = lines.Start; line < lines.End(); ++line)
    FWidestLine = std::max(FWidestLine, std::min(FDocument->MergedLineText(line).size(), kWidestLineShown));
  if (FWidestLine != before) LayoutColumns();
}

void TMergeView::SetDocument(TMergeDocument* document) {
  // The old model lives until the function returns, after setModel has switched the view to the
  // new one, so the view never holds a deleted model.
  std::unique_ptr<TMergeModel> old = std::move(FModel);
  // Drops every connection from the old document to this view, including the WidenForChunk lambda.
  if (FDocument) disconnect(FDocument, nullptr, this, nullptr);
  FDocument = document;
  FCurrentChunk = -1;
  FWidestLine = 0;
  if (document) {
    for (const TMergeSide side : {msLocal, msBase, msRemote})
      FWidestLine = std::max(FWidestLine, WidestLineOf(document->Text(side)));
    connect(document, &TMergeDocument::ChunkChanged, this, [this](qsizetype chunk) { WidenForChunk(chunk); });
    FModel = std::make_unique<TMergeModel>(*document);
    // The new model starts with the view's current choice about BASE.
    FModel->SetBaseShown(FBaseShown);
    qint64 lines = 1;
    // Starts at 1 so an empty merge still gets one digit. For example, a longest side of 950 lines
    // and 1020 merged lines give 1970, which is 4 digits.
    for (const TMergeSide side : {msLocal, msBase, msRemote}) lines = std::max<qint64>(lines, document->Text(side).LineCount());
    FDelegate->SetGutterDigits(int(QString::number(lines + document->MergedLineCount()).size()));
  }
  setModel(FModel.get());
  setColumnHidden(mcBase, !FBaseShown);
  LayoutColumns();
}

void TMergeView::SetSyntaxShown(bool on) {
  FDelegate->SetSyntaxShown(on);
  viewport()->update();
}

bool TMergeView::BaseShown() const { return FBaseShown; }

void TMergeView::SetBaseShown(bool shown) {
  // The flag is kept even without a model, so SetDocument applies it later.
  FBaseShown = shown;
  if (!FModel) return;
  // The chunk is taken before the model reset moves the rows, and it is selected again afterwards.
  const qsizetype chunk = CurrentChunk();
  FModel->SetBaseShown(shown);
  setColumnHidden(mcBase, !shown);
  LayoutColumns();
  if (chunk >= 0) GoToChunk(chunk);
}

qsizetype TMergeView::CurrentChunk() const {
  if (!FModel || FModel->rowCount() == 0) return -1;
  // Without a current index the row is -1, so this falls back to row 0 and its chunk.
  return FModel->ChunkOfRow(std::max(0, currentIndex().row()));
}

void TMergeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  const qsizetype chunk = CurrentChunk();
  // Moving within one chunk neither repaints nor signals.
  if (chunk == FCurrentChunk) return;
  FCurrentChunk = chunk;
  FDelegate->SetCurrentChunk(chunk);
  viewport()->update();
  emit CurrentChunkChanged(chunk);
}

void TMergeView::GoToChunk(qsizetype chunk, bool inPlace) {
  if (!FModel || chunk < 0 || chunk >= FDocument->ChunkCount()) return;
  // A chunk with no rows at the end starts at rowCount(), so the last row is taken instead. The
  // row is -1 when there are no rows at all.
  const int row = std::min(FModel->FirstRowOf(chunk), FModel->rowCount() - 1);
  if (row < 0) return;
  const QModelIndex target = FModel->index(row, mcMerged);
  const int top = rowViewportPosition(row);
  // The whole row must lie inside the viewport for the view to keep its place.
  const bool onScreen = inPlace && top >= 0 && top + rowHeight(row) <= viewport()->height();
  // Both positions are saved before setCurrentIndex can scroll.
  const int vertical = verticalScrollBar()->value();
  const int horizontal = horizontalScrollBar()->value();
  setCurrentIndex(target);
  // Set here as well, so the frame follows the chunk even when currentChanged sees no new chunk.
  FDelegate->SetCurrentChunk(chunk);
  // Selecting the row may scroll; a chunk on screen stays where the user saw it, and the view
  // stays where it was scrolled sideways.
  if (onScreen) verticalScrollBar()->setValue(vertical);
  else scrollTo(target, QAbstractItemView::PositionAtCenter);
  horizontalScrollBar()->setValue(horizontal);
  viewport()->update();
}

bool TMergeView::GoTo(qsizetype chunk, bool inPlace) {
  // A negative chunk from the document's searches or undo becomes false, and nothing moves.
  if (chunk < 0) return false;
  GoToChunk(chunk, inPlace);
  return true;
}

bool TMergeView::Choose(TChunkChoice choice) {
  const qsizetype chunk = CurrentChunk();
  // When the document refuses the choice, nothing moves.
  if (chunk < 0 || !FDocument->Choose(chunk, choice)) return false;
  GoToChunk(chunk, true);
  return true;
}

bool TMergeView::EditMergedLine() {
  const qsizetype chunk = CurrentChunk();
  if (chunk < 0) return false;
  int row = currentIndex().row();
  // On a row without a merged line, the chunk's first row is used, unless the chunk has no merged
  // lines at all.
  if (FModel->LineAt(row, mcMerged) < 0) {
    if (FDocument->MergedLines(chunk).Count == 0) return false;
    row = FModel->FirstRowOf(chunk);
  }
  const QModelIndex target = FModel->index(row, mcMerged);
  setCurrentIndex(target);
  edit(target);
  // This succeeds only if an editor actually opened.
  return state() == QAbstractItemView::EditingState;
}

void TMergeView::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    // The text is committed before the editor closes, so what was typed is not lost.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

bool TMergeView::Undo() { return FDocument && GoTo(FDocument->Undo(), true); }

bool TMergeView::Redo() { return FDocument && GoTo(FDocument->Redo(), true); }

bool TMergeView::NextChange() { return FDocument && GoTo(FDocument->NextChange(CurrentChunk())); }

bool TMergeView::PreviousChange() {
  // Without a current chunk the backward search starts from ChunkCount(), that is, from the end.
  return FDocument && GoTo(FDocument->PreviousChange(CurrentChunk() < 0 ? FDocument->ChunkCount() : CurrentChunk()));
}

bool TMergeView::NextConflict() { return FDocument && GoTo(FDocument->NextConflict(CurrentChunk())); }

bool TMergeView::PreviousConflict() {
  // The same starting point from the end as PreviousChange.
  return FDocument && GoTo(FDocument->PreviousConflict(CurrentChunk() < 0 ? FDocument->ChunkCount() : CurrentChunk()));
}
