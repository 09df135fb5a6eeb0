// The main window's navigation and find commands, routed to the view: each selects a row and
// centres it.

#include "app/mainwindow/tfrmmain.h"

void TfrmMain::CenterOnRow(int row) { FTextView->CenterOnRow(row); }

void TfrmMain::btnPrevDiffClick() {
  const int target = FTextView->DiffRowBefore();
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::btnNextDiffClick() {
  const int target = FTextView->DiffRowAfter();
  if (target <= 0) FUi.Beep();
  else CenterOnRow(target);
}

void TfrmMain::btnFirstDiffClick() {
  const int target = FTextView->FirstDiffRow();
  if (target > 0) CenterOnRow(target);
}

void TfrmMain::btnLastDiffClick() {
  const int target = FTextView->LastDiffRow();
  if (target > 0) CenterOnRow(target);
}

void TfrmMain::mmFindClick() { FTextView->OpenFindBar(); }

void TfrmMain::mmFindNextClick() { FTextView->FindText(true); }

void TfrmMain::mmFindPreviousClick() { FTextView->FindText(false); }
