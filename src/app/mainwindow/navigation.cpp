// The main window's four navigation commands: each selects a row and centres it.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
#include "view/diffgrid.h"
#include "workspace/navigation.h"

void TfrmMain::CenterOnRow(int row) {
  // The editor would stay behind over a row that scrolls away.
  CloseCellEditorKeepingTyping();
  row = std::clamp(row, grdDiff->FixedRows(), grdDiff->RowCount() - 1);
  grdDiff->SetRow(row);
  grdDiff->SetTopRow(CenteredTopRow(row, grdDiff->VisibleRowCount(), grdDiff->RowCount()));
}

void TfrmMain::btnPrevDiffClick() {
  if (ShowsFolderTree()) {
    if (!FFolderView->GoToDifference(false)) FUi.Beep();
    return;
  }
  const int target = FindDiffRowBefore(ShownRows(), grdDiff->Row(), ShowsFolders());
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::btnNextDiffClick() {
  if (ShowsFolderTree()) {
    if (!FFolderView->GoToDifference(true)) FUi.Beep();
    return;
  }
  const int target = FindDiffRowAfter(ShownRows(), grdDiff->Row(), ShowsFolders());
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::btnFirstDiffClick() {
  if (ShowsFolderTree()) return FFolderView->GoToFirstOrLastDifference(false);
  const int target = FirstDiffRow(ShownRows());
  if (target > 0) CenterOnRow(target);
}

void TfrmMain::btnLastDiffClick() {
  if (ShowsFolderTree()) return FFolderView->GoToFirstOrLastDifference(true);
  const int target = LastDiffRow(ShownRows());
  if (target > 0) CenterOnRow(target);
}
