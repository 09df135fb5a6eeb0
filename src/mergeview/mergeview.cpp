#include "mergeview/mergeview.h"

#include "mergeview/mergedelegate.h"
#include "mergeview/mergemodel.h"

#include <QEvent>
#include <QHeaderView>

TMergeView::TMergeView(QWidget* parent) : QTableView(parent), FDelegate(new TMergeDelegate(this)) {
  setItemDelegate(FDelegate);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Rows of one height: no row is measured, however many there are.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  ApplyFont();
}

TMergeView::~TMergeView() {
  // The model goes before the view lets go of it.
  setModel(nullptr);
}

void TMergeView::ApplyFont() {
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void TMergeView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) ApplyFont();
  QTableView::changeEvent(event);
}

void TMergeView::SetDocument(TMergeDocument* document) {
  std::unique_ptr<TMergeModel> old = std::move(FModel);
  FDocument = document;
  FCurrentChunk = -1;
  if (document) {
    FModel = std::make_unique<TMergeModel>(*document);
    FModel->SetBaseShown(FBaseShown);
    qint64 lines = 1;
    for (const TMergeSide side : {msLocal, msBase, msRemote}) lines = std::max<qint64>(lines, document->Text(side).LineCount());
    FDelegate->SetGutterDigits(int(QString::number(lines + document->MergedLineCount()).size()));
  }
  setModel(FModel.get());
  setColumnHidden(mcBase, !FBaseShown);
}

void TMergeView::SetSyntaxShown(bool on) {
  FDelegate->SetSyntaxShown(on);
  viewport()->update();
}

bool TMergeView::BaseShown() const { return FBaseShown; }

void TMergeView::SetBaseShown(bool shown) {
  FBaseShown = shown;
  if (!FModel) return;
  const qsizetype chunk = CurrentChunk();
  FModel->SetBaseShown(shown);
  setColumnHidden(mcBase, !shown);
  if (chunk >= 0) GoToChunk(chunk);
}

qsizetype TMergeView::CurrentChunk() const {
  if (!FModel || FModel->rowCount() == 0) return -1;
  return FModel->ChunkOfRow(std::max(0, currentIndex().row()));
}

void TMergeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  const qsizetype chunk = CurrentChunk();
  if (chunk == FCurrentChunk) return;
  FCurrentChunk = chunk;
  FDelegate->SetCurrentChunk(chunk);
  viewport()->update();
  emit CurrentChunkChanged(chunk);
}

void TMergeView::GoToChunk(qsizetype chunk) {
  if (!FModel || chunk < 0 || chunk >= FDocument->ChunkCount()) return;
  const int row = std::min(FModel->FirstRowOf(chunk), FModel->rowCount() - 1);
  if (row < 0) return;
  const QModelIndex target = FModel->index(row, mcMerged);
  setCurrentIndex(target);
  FDelegate->SetCurrentChunk(chunk);
  scrollTo(target, QAbstractItemView::PositionAtCenter);
  viewport()->update();
}

bool TMergeView::GoTo(qsizetype chunk) {
  if (chunk < 0) return false;
  GoToChunk(chunk);
  return true;
}

bool TMergeView::Choose(TChunkChoice choice) {
  const qsizetype chunk = CurrentChunk();
  if (chunk < 0 || !FDocument->Choose(chunk, choice)) return false;
  GoToChunk(chunk);
  return true;
}

bool TMergeView::EditMergedLine() {
  const qsizetype chunk = CurrentChunk();
  if (chunk < 0) return false;
  int row = currentIndex().row();
  if (FModel->LineAt(row, mcMerged) < 0) {
    if (FDocument->MergedLines(chunk).Count == 0) return false;
    row = FModel->FirstRowOf(chunk);
  }
  const QModelIndex target = FModel->index(row, mcMerged);
  setCurrentIndex(target);
  edit(target);
  return state() == QAbstractItemView::EditingState;
}

void TMergeView::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

bool TMergeView::Undo() { return FDocument && GoTo(FDocument->Undo()); }

bool TMergeView::Redo() { return FDocument && GoTo(FDocument->Redo()); }

bool TMergeView::NextChange() { return FDocument && GoTo(FDocument->NextChange(CurrentChunk())); }

bool TMergeView::PreviousChange() {
  return FDocument && GoTo(FDocument->PreviousChange(CurrentChunk() < 0 ? FDocument->ChunkCount() : CurrentChunk()));
}

bool TMergeView::NextConflict() { return FDocument && GoTo(FDocument->NextConflict(CurrentChunk())); }

bool TMergeView::PreviousConflict() {
  return FDocument && GoTo(FDocument->PreviousConflict(CurrentChunk() < 0 ? FDocument->ChunkCount() : CurrentChunk()));
}
