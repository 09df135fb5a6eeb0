// The main window's edit commands: copying the block under the selection or a whole side over
// the other side, editing the selected cell, and undoing and redoing the changes. They act in a text
// comparison; in a folder comparison they beep.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"

#include <QLabel>
#include <QToolButton>

// A change of the sides has started its recomputation.
void TfrmMain::ChangeStarted() {
  btnUndo->setEnabled(true);
  FUi.SetPointer(crAppStart);
}

void TfrmMain::btnLeftToRightClick() { CopyBlockCommand(sdLeft); }

void TfrmMain::btnRightToLeftClick() { CopyBlockCommand(sdRight); }

// The start of every merge: what is being typed is kept first.
bool TfrmMain::StartMerge() {
  if (!TextCommandApplies()) return false;
  FTextView->CloseCellEditorKeepingTyping();
  return true;
}

void TfrmMain::CopyBlockCommand(TSide from) {
  if (!StartMerge()) return;
  FTextView->WithCurrentRows([this, from] {
    // Rows that a failed recomputation left behind do not describe the sides.
    if (!FWorkspace.RowsCurrent()) {
      FUi.Beep();
      return;
    }
    const int row = Grid()->Row();
    if (row <= 0 || row > FWorkspace.DiffItems().size()) return;
    // A copy that would change nothing cannot act, like the other commands that cannot.
    if (FWorkspace.CopyBlock(from, OtherSide(from), row - 1)) return ChangeStarted();
    FUi.Beep();
    // A block with nothing to copy: what the user may have meant is a deletion on the other side.
    const QString nothingToCopy[SideCount] = {
        Translate(QStringLiteral("The block has no lines on the left to copy. To delete its lines on the right, select "
                                 "the right side and press Ctrl+Delete.")),
        Translate(QStringLiteral("The block has no lines on the right to copy. To delete its lines on the left, select "
                                 "the left side and press Ctrl+Delete."))};
    if (FWorkspace.DiffItems().at(row - 1).Kind != dkEqual && !FWorkspace.BlockHasLines(from, row - 1))
      lblStatus->setText(nothingToCopy[from]);
  });
}

void TfrmMain::btnAllLeftDiffsToRightClick() { CopySideCommand(sdLeft); }

void TfrmMain::btnAllRightDiffsToLeftClick() { CopySideCommand(sdRight); }

void TfrmMain::CopySideCommand(TSide from) {
  if (!StartMerge()) return;
  // The rows tell which line each copied line replaces, and so which line break it takes.
  FTextView->WithCurrentRows([this, from] {
    if (!FWorkspace.CopySide(from, OtherSide(from))) {
      FUi.ShowMessage(mkInformation, Translate(QStringLiteral("Files are already identical.")));
      return;
    }
    ChangeStarted();
    // By the side copied from.
    const QString report[SideCount] = {
        Translate(QStringLiteral("Right side replaced with LEFT (files made identical).")),
        Translate(QStringLiteral("Left side replaced with RIGHT (files made identical)."))};
    lblStatus->setText(report[from]);
  });
}

void TfrmMain::btnUndoClick() { ActionUndoExecute(); }

void TfrmMain::ActionUndoExecute() {
  // What is being typed is dropped: undo takes back the last change, not the typing.
  FTextView->DropOpenEdit();
  if (ShowsFolderTree()) return FFolderView->UndoLastAction();
  if (!TextCommandApplies()) return;
  if (FWorkspace.UndoCount() == 0) {
    FUi.Beep();
    return;
  }
  UndoLastMerge();
  // Undoing a swap aligns the rows at once.
  if (FWorkspace.RecomputationInProgress()) FUi.SetPointer(crAppStart);
}

// The sides go back; the view goes back to where it stood before the change.
void TfrmMain::UndoLastMerge() { FWorkspace.Undo(); }

void TfrmMain::btnRedoClick() { ActionRedoExecute(); }

// Makes the change undone last again; what is being typed is dropped, as for undo.
void TfrmMain::ActionRedoExecute() {
  FTextView->DropOpenEdit();
  if (!TextCommandApplies()) return;
  if (!FWorkspace.Redo()) {
    FUi.Beep();
    return;
  }
  if (FWorkspace.RecomputationInProgress()) FUi.SetPointer(crAppStart);
}

// A folder row opens its pair of files; a text row's cell is edited.
void TfrmMain::grdDiffDblClick() {
  if (ShowsFolders()) OpenFolderPair();
  else FTextView->EditSelectedCell();
}

void TfrmMain::BeginCellEdit(int col, int row) {
  if (TextCommandApplies()) FTextView->BeginCellEdit(col, row);
}

void TfrmMain::EndCellEdit(bool accept) { FTextView->EndCellEdit(accept); }

// The window follows its comparisons: a finished or failed recomputation ends the busy pointer.
void TfrmMain::ConnectWorkspace() {
  connect(&FWorkspace, &TTextComparison::RecomputationFinished, this, [this] { RecomputationFinished(); });
  connect(&FWorkspace, &TTextComparison::RecomputationFailed, this,
          [this](const QString& reason) { RecomputationFailed(reason); });
  connect(&FWorkspace, &TTextComparison::ChangeMade, this, [this](const TChangeReport& change) {
    if (change.SidesSwapped) SidesSwapped();
  });
}

// After the view: what the status bar, the caption and the menu show of the rows.
void TfrmMain::RowsShown() {
  UpdateLineNumbers();
  UpdateCaption();
  UpdateBackToFolders();
}

void TfrmMain::RecomputationFinished() {
  FUi.SetPointer(crDefault);
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
}

void TfrmMain::RecomputationFailed(const QString& reason) {
  FUi.SetPointer(crDefault);
  FUi.ShowMessage(mkError, Translate(QStringLiteral("The comparison could not be recomputed:")) + QLatin1Char(' ') + reason);
}
