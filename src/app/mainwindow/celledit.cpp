// Editing one line in place: a borderless editor over the cell; Enter or leaving it commits,
// Esc cancels. A committed edit is an undoable change like a merge.

#include "app/mainwindow/tfrmmain.h"
#include "view/diffgrid.h"
#include "view/findbar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextOption>
#include <QToolButton>

void TfrmMain::CreateCellEditor() {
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
  FCellEditor->viewport()->installEventFilter(this);
  for (const QScrollBar* scroll : {grdDiff->verticalScrollBar(), grdDiff->horizontalScrollBar()})
    connect(scroll, &QScrollBar::valueChanged, FCellEditor, [this] {
      if (FCellEditor->isVisible()) PlaceCellEditor(FEditingCol, FEditingRow);
    });
}

bool TfrmMain::GetEditableLineIndex(int col, int row, int& lineIndex) {
  lineIndex = -1;
  if (ShowsFolders()) return false;
  if (!FWorkspace.RowsCurrent()) return false;
  if (row <= 0 || row > FWorkspace.DiffItems().size()) return false;
  if (col != 1 && col != 2) return false;
  lineIndex = FWorkspace.LineOfItem(col == 1 ? sdLeft : sdRight, row - 1);
  return lineIndex >= 0;
}

void TfrmMain::PlaceCellEditor(int col, int row) {
  const QRect cell = grdDiff->CellRect(col, row).translated(-grdDiff->viewport()->pos());
  FCellEditor->setGeometry(cell.adjusted(2, 1, -2, -1));
}

// The cell is found in the rows of the sides as they stand: an open edit is committed first, and
// the editor opens once the rows that its commit brings have arrived.
void TfrmMain::BeginCellEdit(int col, int row) {
  if (!FCellEditor) CreateCellEditor();
  WithCurrentRows([this, col, row] {
    int lineIndex = -1;
    if (!GetEditableLineIndex(col, row, lineIndex)) {
      FUi.Beep();
      return;
    }
    if (!FCellEditor->isVisible() || FInCellEditCommit) return OpenCellEditor(col, row, lineIndex);
    EndCellEdit(true);
    WithCurrentRows([this, col, row] {
      int lineIndex = -1;
      if (GetEditableLineIndex(col, row, lineIndex)) OpenCellEditor(col, row, lineIndex);
      else FUi.Beep();
    });
  });
}

void TfrmMain::OpenCellEditor(int col, int row, int lineIndex) {
  FEditingCol = col;
  FEditingRow = row;
  FEditingLine = lineIndex;
  FCellEditor->setFont(grdDiff->font());
  FCellEditor->setPlainText(FWorkspace.Text(col == 1 ? sdLeft : sdRight).Text(lineIndex));
  PlaceCellEditor(col, row);
  FCellEditor->setReadOnly(false);
  FCellEditor->show();
  FCellEditor->raise();
  FCellEditor->setFocus(Qt::OtherFocusReason);
  FCellEditor->selectAll();
}

void TfrmMain::EndCellEdit(bool accept) {
  if (!FCellEditor || !FCellEditor->isVisible()) return;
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
// closes the editor first, so that line still holds what the user saw.
void TfrmMain::CommitCellEdit() {
  if (ShowsFolders() || FEditingLine < 0) return;
  const TSide side = FEditingCol == 1 ? sdLeft : sdRight;
  FWorkspace.CommitLineEdit(side, FEditingLine, FCellEditor->toPlainText());
  ChangeStarted();
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
  grdDiff->SetRow(std::clamp(FEditingRow, 1, grdDiff->RowCount() - 1));
}

void TfrmMain::CloseCellEditor() {
  FCellEditor->hide();
  FEditingCol = -1;
  FEditingRow = -1;
  FEditingLine = -1;
  grdDiff->setFocus(Qt::OtherFocusReason);
}

// Commands that change the sides or move away from the editor's cell keep what is being typed;
// an editor without typing is just closed, so that it costs no undo step.
void TfrmMain::CloseCellEditorKeepingTyping() {
  if (!EditorHoldsTyping()) DropOpenEdit();
  else if (!FInCellEditCommit) EndCellEdit(true);
}

// The open editor's text differs from the line it was opened on.
bool TfrmMain::EditorHoldsTyping() const {
  if (!FCellEditor || !FCellEditor->isVisible() || FEditingLine < 0) return false;
  const TLineStore& lines = FWorkspace.Text(FEditingCol == 1 ? sdLeft : sdRight);
  return FEditingLine >= lines.size() || FCellEditor->toPlainText() != lines.Text(FEditingLine);
}

void TfrmMain::DropOpenEdit() {
  if (FCellEditor && FCellEditor->isVisible() && !FInCellEditCommit) EndCellEdit(false);
}

void TfrmMain::grdDiffDblClick() {
  if (ShowsFolders()) {
    OpenFolderPair();
    return;
  }
  int col = grdDiff->Col();
  const int row = grdDiff->Row();
  if (FLastMouseRow == row && (FLastMouseCol == 1 || FLastMouseCol == 2)) col = FLastMouseCol;
  BeginCellEdit(col, row);
}

bool TfrmMain::grdDiffKeyDown(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ShowsFolders()) {
    OpenFolderPair();
    return true;
  }
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
    BeginCellEdit(grdDiff->Col(), grdDiff->Row());
    return true;
  }
  if (event->matches(QKeySequence::Copy)) {
    const int row = grdDiff->Row();
    const int col = grdDiff->Col();
    // A copy of its own: the line would keep the whole block of lines it is part of alive.
    if (row > 0 && (col == 1 || col == 2)) {
      const QString text = grdDiff->Cells(col, row);
      QGuiApplication::clipboard()->setText(QString(text.constData(), text.size()));
    }
    return true;
  }
  if (event->key() == Qt::Key_Escape && FCellEditor && FCellEditor->isVisible()) {
    EndCellEdit(false);
    return true;
  }
  if (event->key() == Qt::Key_Escape && !pnlFindBar->isHidden()) {
    pnlFindBar->Close();
    return true;
  }
  return false;
}

bool TfrmMain::CellEditorKeyDown(QKeyEvent* event) {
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

void TfrmMain::CellEditorExit(Qt::FocusReason reason) {
  // A menu or another application taking the focus is not leaving the editor.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  if (FCellEditor->isVisible() && !FInCellEditCommit) EndCellEdit(true);
}
