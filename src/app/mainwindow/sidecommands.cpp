// Commands beyond copying: comparing the same paths again, swapping the sides, deleting a
// block's lines on one side, and the grid's context menu.

#include "app/mainwindow/tfrmmain.h"
#include "view/diffgrid.h"
#include "view/gridmodel.h"

#include <QComboBox>
#include <QMenu>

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

void TfrmMain::ConnectGridMenu() {
  Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowGridMenu(at); });
}

void TfrmMain::ShowGridMenu(const QPoint& at) {
  if (ShowsFolders()) return;
  // A click selects the cell it opens on; the menu key opens on the selected one.
  const QModelIndex cell = Grid()->indexAt(at);
  if (cell.isValid()) {
    Grid()->SetRow(cell.row() + 1);  // the grid counts its header as row 0
    Grid()->SetCol(cell.column());
  }
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addActions({mmLeftToRight, mmRightToLeft, mmDeleteBlock});
  menu->addSeparator();
  menu->addActions({mmEditSelected, mmUndo});
  menu->popup(Grid()->viewport()->mapToGlobal(at));
}
