// Commands beyond copying: comparing the same paths again, swapping the sides, deleting a
// block's lines on one side, and the grid's context menu.

#include "app/mainwindow/tfrmmain.h"
#include "view/diffgrid.h"
#include "view/gridmodel.h"

#include <QComboBox>
#include <QMenu>

void TfrmMain::mmCompareAgainClick() { CompareInMode(FLastMode); }

// The sides change places, and so do the path boxes; unsaved changes go along. Undo swaps back.
void TfrmMain::mmSwapSidesClick() {
  const auto swapBoxes = [this] {
    const QString left = cmbLeft->currentText();
    cmbLeft->setEditText(cmbRight->currentText());
    cmbRight->setEditText(left);
  };
  if (ShowsFolders()) {
    swapBoxes();
    const QStringList roots = FFolders.Paths();
    CompareFolders(roots[sdRight], roots[sdLeft]);
    return;
  }
  if (FWorkspace.Paths().isEmpty() || ExtractionInProgress()) return swapBoxes();
  FTextView->CloseCellEditorKeepingTyping();
  FTextView->WithCurrentRows([this] { FWorkspace.SwapSides(); });
}

// The text sides changed places (a swap, or its undo or redo): the path boxes, the caption and
// the status line follow.
void TfrmMain::SidesSwapped() {
  const QString left = cmbLeft->currentText();
  cmbLeft->setEditText(cmbRight->currentText());
  cmbRight->setEditText(left);
  UpdateCaption();
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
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
  menu->addActions({mmEditSelected, mmUndo, mmRedo});
  menu->popup(Grid()->viewport()->mapToGlobal(at));
}
