// The main window's navigation and find commands, routed to the view: each selects a row and
// centres it.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "view/diffgrid.h"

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

// A line number of the side of the selected column (the left side when no side's column is
// selected), from 1 to the side's line count.
void TfrmMain::mmGoToLineClick() {
  if (!TextCommandApplies()) return;
  const int col = Grid()->Col();
  const TSide side = IsSideColumn(col) ? SideOfColumn(col) : sdLeft;
  const int lines = int(FWorkspace.Text(side).size());
  if (lines == 0) return FUi.Beep();
  const QString labels[SideCount] = {Translate(QStringLiteral("Line of the left side (1 to %d):")),
                                     Translate(QStringLiteral("Line of the right side (1 to %d):"))};
  const int item = Grid()->Row() - 1;
  const TDiffItems& items = FWorkspace.DiffItems();
  const int current = item >= 0 && item < items.size() ? LineOf(items[item], side) + 1 : 1;
  const std::optional<int> line = FUi.AskNumber(Translate(QStringLiteral("Go to Line")),
                                                FormatText(labels[side], {qint64(lines)}), 1, lines, std::max(current, 1));
  if (line) FTextView->WithCurrentRows([this, side, line] { FTextView->GoToLine(side, *line - 1); });
}

// Long lines wrapped in their rows, or each on one row with a scroll bar; kept for the user.
void TfrmMain::mmWrapLinesClick() {
  FTextView->SetWrapping(mmWrapLines->isChecked());
  SaveStoredWrapLines(mmWrapLines->isChecked());
}