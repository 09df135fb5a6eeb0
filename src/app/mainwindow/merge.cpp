// The main window's merge commands: copying the block under the selection or a whole side over
// the other side, and undoing the last changes.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"

#include <QLabel>
#include <QToolButton>

TGridPosition TfrmMain::GridPosition() const { return {grdDiff->Row(), grdDiff->Col(), grdDiff->TopRow()}; }

// A change of the sides has started its recomputation.
void TfrmMain::ChangeStarted() {
  btnUndo->setEnabled(true);
  FUi.SetPointer(crAppStart);
}

void TfrmMain::btnLeftToRightClick() { CopyBlockCommand(sdLeft); }

void TfrmMain::btnRightToLeftClick() { CopyBlockCommand(sdRight); }

// The start of every merge: a folder comparison beeps, and what is being typed is kept first.
bool TfrmMain::StartMerge() {
  if (FWorkspace.FolderMode()) {
    FUi.Beep();
    return false;
  }
  FWorkspace.EnsureContentLoaded();
  CloseCellEditorKeepingTyping();
  return true;
}

void TfrmMain::CopyBlockCommand(TSide from) {
  if (!StartMerge()) return;
  if (!WaitForCurrentRows()) {
    FUi.Beep();
    return;
  }
  const int row = grdDiff->Row();
  if (row <= 0 || row > FWorkspace.DiffItems().size()) return;
  // A copy that would change nothing cannot act, like the other commands that cannot.
  if (FWorkspace.CopyBlock(from, row - 1, GridPosition())) ChangeStarted();
  else FUi.Beep();
}

void TfrmMain::btnAllLeftDiffsToRightClick() { CopySideCommand(sdLeft); }

void TfrmMain::btnAllRightDiffsToLeftClick() { CopySideCommand(sdRight); }

void TfrmMain::CopySideCommand(TSide from) {
  if (!StartMerge()) return;
  // The rows tell which line each copied line replaces, and so which line break it takes.
  WaitForCurrentRows();
  if (!FWorkspace.CopySide(from, GridPosition())) {
    FUi.ShowMessage(mkInformation, Translate(QStringLiteral("Files are already identical.")));
    return;
  }
  ChangeStarted();
  lblStatus->setText(Translate(from == sdLeft ? QStringLiteral("Right side replaced with LEFT (files made identical).")
                                              : QStringLiteral("Left side replaced with RIGHT (files made identical).")));
}

void TfrmMain::btnUndoClick() { ActionUndoExecute(); }

void TfrmMain::ActionUndoExecute() {
  // What is being typed is dropped: undo takes back the last change, not the typing.
  DropOpenEdit();
  if (FWorkspace.FolderMode() || FWorkspace.UndoCount() == 0) {
    FUi.Beep();
    return;
  }
  FUi.SetPointer(crAppStart);
  UndoLastMerge();
}

void TfrmMain::UndoLastMerge() {
  TGridPosition state;
  if (!FWorkspace.Undo(state)) return;
  if (state.SelectedRow >= 0 && state.SelectedRow < grdDiff->RowCount()) grdDiff->SetRow(state.SelectedRow);
  else if (grdDiff->RowCount() > 1) grdDiff->SetRow(1);
  grdDiff->SetCol(state.SelectedCol >= 0 && state.SelectedCol < grdDiff->ColCount() ? state.SelectedCol : 1);
  if (state.TopRow >= 0 && state.TopRow < grdDiff->RowCount()) grdDiff->SetTopRow(state.TopRow);
}

// The window follows its workspace: new rows are shown, and a finished or failed recomputation
// ends the busy pointer.
void TfrmMain::ConnectWorkspace() {
  connect(&FWorkspace, &TWorkspace::RowsChanged, this, [this] { FillGridRows(); });
  connect(&FWorkspace, &TWorkspace::RecomputationFinished, this, [this] { RecomputationFinished(); });
  connect(&FWorkspace, &TWorkspace::RecomputationFailed, this,
          [this](const QString& reason) { RecomputationFailed(reason); });
}

void TfrmMain::RecomputationFinished() {
  FUi.SetPointer(crDefault);
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
}

void TfrmMain::RecomputationFailed(const QString& reason) {
  FUi.SetPointer(crDefault);
  FUi.ShowMessage(mkError, Translate(QStringLiteral("The comparison could not be recomputed:")) + QLatin1Char(' ') + reason);
}

bool TfrmMain::WaitForCurrentRows() {
  if (!FWorkspace.RecomputationInProgress()) return FWorkspace.WaitForCurrentRows();
  FUi.SetPointer(crHourGlass);
  const bool current = FWorkspace.WaitForCurrentRows();
  FUi.SetPointer(crDefault);
  return current;
}
