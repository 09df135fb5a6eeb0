// Editing one line in place: a borderless editor over the cell; Enter or leaving it commits,
// Esc cancels. A committed edit goes to the comparison, as an undoable change like a merge; the
// grid shows the new text when the comparison reports the change.

#include "textview/textcomparisonview.h"

#include "view/colorvalue.h"
#include "view/diffgrid.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextOption>

void TTextComparisonView::CreateCellEditor() {
  // On the rows' viewport, so that a row scrolled away takes the editor out of sight with it.
  FCellEditor = new QPlainTextEdit(grdDiff->viewport());
  FCellEditor->hide();
  FCellEditor->setFrameStyle(QFrame::NoFrame);
  FCellEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FCellEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FCellEditor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  FCellEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FCellEditor->setTabChangesFocus(false);
  FCellEditor->document()->setDocumentMargin(0);
  FCellEditor->setFont(grdDiff->font());
  QPalette colours = FCellEditor->palette();
  colours.setColor(QPalette::Base, ColorOf(clWindow));
  FCellEditor->setPalette(colours);
  FCellEditor->installEventFilter(this);
  for (const QScrollBar* scroll : {grdDiff->verticalScrollBar(), grdDiff->horizontalScrollBar()})
    connect(scroll, &QScrollBar::valueChanged, FCellEditor, [this] {
      if (FCellEditor->isVisible()) PlaceCellEditor(FEditingCol, FEditingRow);
    });
}

bool TTextComparisonView::IsEditorViewport(QObject* watched) const { return watched == FCellEditor->viewport(); }

bool TTextComparisonView::GetEditableLineIndex(int col, int row, int& lineIndex, bool& adding) {
  lineIndex = -1;
  adding = false;
  if (ShowsFolders() || !FComparison.RowsCurrent()) return false;
  if (row <= 0 || row > FComparison.DiffItems().size() || !IsSideColumn(col)) return false;
  lineIndex = FComparison.LineOfItem(SideOfColumn(col), row - 1);
  if (lineIndex >= 0) return true;
  lineIndex = FComparison.InsertionLineOfItem(SideOfColumn(col), row - 1);
  adding = lineIndex >= 0;
  return adding;
}

void TTextComparisonView::PlaceCellEditor(int col, int row) {
  const QRect cell = grdDiff->CellRect(col, row).translated(-grdDiff->viewport()->pos());
  // The line number beside the text stays in sight.
  FCellEditor->setGeometry(cell.adjusted(2 + grdDiff->LineNumberWidth(), 1, -2, -1));
}

void TTextComparisonView::EditSelectedCell() {
  int col = grdDiff->Col();
  const int row = grdDiff->Row();
  if (FLastMouseRow == row && IsSideColumn(FLastMouseCol)) col = FLastMouseCol;
  BeginCellEdit(col, row);
}

// The cell is found in the rows of the sides as they stand: an open edit is committed first, and
// the editor opens once the rows that its commit brings have arrived.
void TTextComparisonView::BeginCellEdit(int col, int row) {
  WithCurrentRows([this, col, row] {
    int lineIndex = -1;
    bool adding = false;
    if (!GetEditableLineIndex(col, row, lineIndex, adding)) {
      FUi.Beep();
      return;
    }
    if (!FCellEditor->isVisible() || FInCellEditCommit) return OpenCellEditor(col, row, lineIndex, adding);
    EndCellEdit(true);
    WithCurrentRows([this, col, row] {
      int lineIndex = -1;
      bool adding = false;
      if (GetEditableLineIndex(col, row, lineIndex, adding)) OpenCellEditor(col, row, lineIndex, adding);
      else FUi.Beep();
    });
  });
}

void TTextComparisonView::OpenCellEditor(int col, int row, int lineIndex, bool adding) {
  FEditingCol = col;
  FEditingRow = row;
  FEditingLine = lineIndex;
  FEditingAdds = adding;
  FCellEditor->setFont(grdDiff->font());
  FCellEditor->setPlainText(adding ? QString() : FComparison.Text(SideOfColumn(col)).Text(lineIndex));
  PlaceCellEditor(col, row);
  FCellEditor->setReadOnly(false);
  FCellEditor->show();
  FCellEditor->raise();
  FCellEditor->setFocus(Qt::OtherFocusReason);
  FCellEditor->selectAll();
}

void TTextComparisonView::EndCellEdit(bool accept) {
  if (!FCellEditor->isVisible()) return;
  if (accept && !FInCellEditCommit) {
    FInCellEditCommit = true;
    try {
      CommitCellEdit();
    } catch (...) {
      FInCellEditCommit = false;
      CloseCellEditor();
      throw;
    }
    FInCellEditCommit = false;
  }
  CloseCellEditor();
}

// The text goes to the line the editor was opened on: every command that replaces the sides
// closes the editor first, so that line still holds what the user saw. Pasted lines are lines of
// their own; a cell without a line gets one only when something was typed.
void TTextComparisonView::CommitCellEdit() {
  if (ShowsFolders() || FEditingLine < 0) return;
  if (FEditingAdds) {
    if (FCellEditor->toPlainText().isEmpty()) return;
    FComparison.InsertLineEdit(SideOfColumn(FEditingCol), FEditingLine, FCellEditor->toPlainText());
  } else {
    FComparison.CommitLineEdit(SideOfColumn(FEditingCol), FEditingLine, FCellEditor->toPlainText());
  }
  emit EditCommitted();
  grdDiff->SetRow(std::clamp(FEditingRow, 1, grdDiff->RowCount() - 1));
}

void TTextComparisonView::CloseCellEditor() {
  FCellEditor->hide();
  FEditingCol = -1;
  FEditingRow = -1;
  FEditingLine = -1;
  FEditingAdds = false;
  grdDiff->setFocus(Qt::OtherFocusReason);
}

// Commands that change the sides or move away from the editor's cell keep what is being typed;
// an editor without typing is just closed, so that it costs no undo step.
void TTextComparisonView::CloseCellEditorKeepingTyping() {
  if (!EditorHoldsTyping()) DropOpenEdit();
  else if (!FInCellEditCommit) EndCellEdit(true);
}

bool TTextComparisonView::EditorHoldsTyping() const {
  if (!FCellEditor->isVisible() || FEditingLine < 0) return false;
  if (FEditingAdds) return !FCellEditor->toPlainText().isEmpty();
  const TLineStore& lines = FComparison.Text(SideOfColumn(FEditingCol));
  return FEditingLine >= lines.size() || FCellEditor->toPlainText() != lines.Text(FEditingLine);
}

bool TTextComparisonView::EditorOnSide(TSide side) const {
  return FCellEditor->isVisible() && FEditingCol == ColumnOf(side);
}

void TTextComparisonView::DropOpenEdit() {
  if (FCellEditor->isVisible() && !FInCellEditCommit) EndCellEdit(false);
}

bool TTextComparisonView::CellEditorKeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    EndCellEdit(true);
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    EndCellEdit(false);
    return true;
  }
  return false;
}

void TTextComparisonView::CellEditorExit(Qt::FocusReason reason) {
  // A menu or another application taking the focus is not leaving the editor.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  if (FCellEditor->isVisible() && !FInCellEditCommit) EndCellEdit(true);
}
