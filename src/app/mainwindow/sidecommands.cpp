// Commands beyond copying: comparing the same paths again, swapping the sides, and deleting a
// block's lines on one side.

#include "app/mainwindow/tfrmmain.h"
#include "view/diffgrid.h"
#include "view/gridmodel.h"

#include <QComboBox>

void TfrmMain::mmCompareAgainClick() { CompareInMode(FLastMode); }

// The sides change places, and so do the path boxes; unsaved changes and undo steps go along.
void TfrmMain::mmSwapSidesClick() {
  const QString left = cmbLeft->currentText();
  cmbLeft->setEditText(cmbRight->currentText());
  cmbRight->setEditText(left);
  if (ShowsFolders()) {
    const QStringList roots = FFolders.Paths();
    CompareFolders(roots[sdRight], roots[sdLeft]);
    return;
  }
  if (FWorkspace.Paths().isEmpty() || ExtractionInProgress()) return;
  CloseCellEditorKeepingTyping();
  WithCurrentRows([this] {
    const int col = grdDiff->Col();
    FWorkspace.SwapSides();
    if (col == 1 || col == 2) grdDiff->SetCol(3 - col);
    UpdateCaption();
    ShowStatistics(FWorkspace.LineCountPrefix(), false);
  });
}

// The lines of the selected block on the side of the selected cell.
void TfrmMain::mmDeleteBlockClick() {
  if (!StartMerge()) return;
  WithCurrentRows([this] {
    const int row = grdDiff->Row();
    const int col = grdDiff->Col();
    if (row > 0 && (col == 1 || col == 2) && FWorkspace.DeleteBlock(SideOfColumn(col), row - 1)) ChangeStarted();
    else FUi.Beep();
  });
}
