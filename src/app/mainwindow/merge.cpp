// The main window's merge commands: copying the block under the selection or a whole side over
// the other side, and undoing the last changes.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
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
  if (ShowsFolders()) {
    FUi.Beep();
    return false;
  }
  CloseCellEditorKeepingTyping();
  return true;
}

void TfrmMain::CopyBlockCommand(TSide from) {
  if (!StartMerge()) return;
  WithCurrentRows([this, from] {
    // Rows that a failed recomputation left behind do not describe the sides.
    if (!FWorkspace.RowsCurrent()) {
      FUi.Beep();
      return;
    }
    const int row = grdDiff->Row();
    if (row <= 0 || row > FWorkspace.DiffItems().size()) return;
    // A copy that would change nothing cannot act, like the other commands that cannot.
    if (FWorkspace.CopyBlock(from, OtherSide(from), row - 1)) ChangeStarted();
    else FUi.Beep();
  });
}

void TfrmMain::btnAllLeftDiffsToRightClick() { CopySideCommand(sdLeft); }

void TfrmMain::btnAllRightDiffsToLeftClick() { CopySideCommand(sdRight); }

void TfrmMain::CopySideCommand(TSide from) {
  if (!StartMerge()) return;
  // The rows tell which line each copied line replaces, and so which line break it takes.
  WithCurrentRows([this, from] {
    if (!FWorkspace.CopySide(from, OtherSide(from))) {
      FUi.ShowMessage(mkInformation, Translate(QStringLiteral("Files are already identical.")));
      return;
    }
    ChangeStarted();
    lblStatus->setText(Translate(from == sdLeft ? QStringLiteral("Right side replaced with LEFT (files made identical).")
                                                : QStringLiteral("Left side replaced with RIGHT (files made identical).")));
  });
}

void TfrmMain::btnUndoClick() { ActionUndoExecute(); }

void TfrmMain::ActionUndoExecute() {
  // What is being typed is dropped: undo takes back the last change, not the typing.
  DropOpenEdit();
  if (ShowsFolderTree()) return FFolderView->UndoLastAction();
  if (ShowsFolders() || FWorkspace.UndoCount() == 0) {
    FUi.Beep();
    return;
  }
  FUi.SetPointer(crAppStart);
  UndoLastMerge();
}

void TfrmMain::UndoLastMerge() { FWorkspace.Undo(); }

// The grid follows a change: it keeps where it stood for the change's undo step and goes back
// there when the step is undone; an edited line shows its new text until the rows arrive.
void TfrmMain::ChangeMade(const TChangeReport& change) {
  if (change.Kind != TChangeReport::crUndo) {
    FUndoPositions.append({change.Step, GridPosition()});
    while (FUndoPositions.size() > MaxUndoStates) FUndoPositions.removeFirst();
    if (change.Kind == TChangeReport::crEdit)
      grdDiff->ShowEditedLine(change.Side, int(change.FirstLine), FWorkspace.Lines(change.Side)[change.FirstLine],
                              grdDiff->Row());
    return;
  }
  const auto kept = std::find_if(FUndoPositions.cbegin(), FUndoPositions.cend(),
                                 [&change](const auto& entry) { return entry.first == change.Step; });
  const TGridPosition state = kept != FUndoPositions.cend() ? kept->second : TGridPosition{-1, -1, -1};
  FUndoPositions.removeIf([&change](const auto& entry) { return entry.first >= change.Step; });
  if (state.SelectedRow >= 0 && state.SelectedRow < grdDiff->RowCount()) grdDiff->SetRow(state.SelectedRow);
  else if (grdDiff->RowCount() > 1) grdDiff->SetRow(1);
  grdDiff->SetCol(state.SelectedCol >= 0 && state.SelectedCol < grdDiff->ColCount() ? state.SelectedCol : 1);
  if (state.TopRow >= 0 && state.TopRow < grdDiff->RowCount()) grdDiff->SetTopRow(state.TopRow);
}

// The window follows its workspace: new rows are shown, and a finished or failed recomputation
// ends the busy pointer.
void TfrmMain::ConnectWorkspace() {
  for (TComparison* comparison : std::initializer_list<TComparison*>{&FWorkspace, &FFolders})
    connect(comparison, &TComparison::RowsChanged, this, [this] { ShowRows(); });
  connect(&FWorkspace, &TTextComparison::ChangeMade, this, [this](const TChangeReport& change) { ChangeMade(change); });
  connect(&FWorkspace, &TTextComparison::RecomputationFinished, this, [this] { RecomputationFinished(); });
  connect(&FWorkspace, &TTextComparison::RecomputationFailed, this,
          [this](const QString& reason) { RecomputationFailed(reason); });
}

// New rows reach the grid first, then everything that shows them.
void TfrmMain::ShowRows() {
  UpdateFolderViewShown();
  FillGridRows();
  UpdateOverviewRows();
  UpdateFormatStrip();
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

void TfrmMain::WithCurrentRows(const std::function<void()>& command) {
  if (!FWorkspace.RecomputationInProgress()) return command();
  FUi.SetPointer(crAppStart);
  FWorkspace.WhenRowsCurrent([this, command] { RunCommand(command); });
}
