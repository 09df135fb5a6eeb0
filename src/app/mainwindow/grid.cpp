// The grid's column layout that keeps the two text columns filling the window with the path
// boxes over them, and the grid's look as the settings leave it. The text view holds the grid.

#include "folderview/folderview.h"
#include "app/mainwindow/tfrmmain.h"
#include "settings/keystoresettings.h"
#include "view/diffgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

// Kept for this user; the grid repaints its cells with or without the colours.
void TfrmMain::mmSyntaxColoursClick() {
  const bool on = mmSyntaxColours->isChecked();
  Grid()->Model().SetSyntaxShown(on);
  SaveStoredSyntaxColours(on);
}

void TfrmMain::FormResize() { FTextView->HalveColumns(Panel2->isHidden()); }

int TfrmMain::BaseRowHeight() const { return FTextView->BaseRowHeight(); }

void TfrmMain::UpdateRowHeight(int row) { FTextView->UpdateRowHeight(row); }

void TfrmMain::UpdateAllRowHeights() { FTextView->UpdateAllRowHeights(); }

// The right column takes the rest of the grid, and the path boxes lie over the text columns.
void TfrmMain::Timer1Timer() {
  if (!FTextView->FollowColumnWidths(Panel2->isHidden())) return;
  const TDiffGrid& grid = *Grid();
  const int col0 = grid.ColWidth(0);
  const int col1 = grid.ColWidth(1);
  const int col2 = grid.ColWidth(2);
  cmbLeft->setGeometry(col0 + 10, cmbLeft->y(), col1 - btnBrowseLeft->width() - 20, cmbLeft->height());
  btnBrowseLeft->move(cmbLeft->x() + cmbLeft->width() + 2, btnBrowseLeft->y());
  cmbRight->setGeometry(col0 + col1 + 10, cmbRight->y(), col2 - btnBrowseRight->width() - 50, cmbRight->height());
  btnBrowseRight->move(cmbRight->x() + cmbRight->width() + 2, btnBrowseRight->y());
}

void TfrmMain::SetLineNumbersShown(bool shown) {
  FTextView->SetLineNumbersShown(shown);
  StaticText1->setVisible(shown);
}

void TfrmMain::ApplyGridColors() {
  const TGridColors colors{fColorAddedLines,          fColorRemovedLines, fColorChangedLines,
                           fColorDifferentTextInLine, fColorEqualLines,   FGridFontColor};
  FTextView->SetColors(colors);
  FFolderView->SetColors(colors);
}
