// The main window's navigation and find commands, routed to the view: each selects a row and
// centres it.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"

void TfrmMain::CenterOnRow(int row) { FTextView->CenterOnRow(row); }

void TfrmMain::btnPrevDiffClick() {
  if (ShowsFolderTree()) {
    if (!FFolderView->GoToDifference(false)) FUi.Beep();
    return;
  }
  const int target = FTextView->DiffRowBefore();
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::btnNextDiffClick() {
  if (ShowsFolderTree()) {
    if (!FFolderView->GoToDifference(true)) FUi.Beep();
    return;
  }
  const int target = FTextView->DiffRowAfter();
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::mmMovedCounterpartClick() {
  const int target = ShowsFolderTree() ? -1 : FTextView->MovedCounterpartRow();
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::btnFirstDiffClick() {
  if (ShowsFolderTree()) return FFolderView->GoToFirstOrLastDifference(false);
  const int target = FTextView->FirstDiffRow();
  if (target > 0) CenterOnRow(target);
}

void TfrmMain::btnLastDiffClick() {
  if (ShowsFolderTree()) return FFolderView->GoToFirstOrLastDifference(true);
  const int target = FTextView->LastDiffRow();
  if (target > 0) CenterOnRow(target);
}

// The folder tree finds names by typing them; the find bar searches the grid's rows.
void TfrmMain::mmFindClick() {
  if (ShowsFolderTree()) return FUi.Beep();
  FTextView->OpenFindBar();
}

void TfrmMain::mmFindNextClick() {
  if (ShowsFolderTree()) return FUi.Beep();
  FTextView->FindText(true);
}

void TfrmMain::mmFindPreviousClick() {
  if (ShowsFolderTree()) return FUi.Beep();
  FTextView->FindText(false);
}
