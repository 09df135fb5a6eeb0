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
  FTextView->CloseCellEditorKeepingTyping();
  FTextView->WithCurrentRows([this] {
    const int col = Grid()->Col();
    FWorkspace.SwapSides();
    if (IsSideColumn(col)) Grid()->SetCol(ColumnCount - col);
    UpdateCaption();
    ShowStatistics(FWorkspace.LineCountPrefix(), false);
  });
}

// The lines of the selected block on the side of the selected cell.
void TfrmMain::mmDeleteBlockClick() {
  if (!StartMerge()) return;
  FTextView->WithCurrentRows([this] {
    const int row = Grid()->Row();
    const int col = Grid()->Col();
    if (row > 0 && IsSideColumn(col) && FWorkspace.DeleteBlock(SideOfColumn(col), row - 1)) ChangeStarted();
    else FUi.Beep();
  });
}
