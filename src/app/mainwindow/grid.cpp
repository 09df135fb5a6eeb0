// The main window's grid: its set-up, the current-row tracking, the column layout that keeps the
// two text columns filling the window, and the mouse. The grid paints and sizes its rows itself.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
#include "view/colorvalue.h"
#include "view/diffgrid.h"
#include "view/diffoverview.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kLineNumberWidth = 120;

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

}  // namespace

void TfrmMain::CreateGrid() {
  grdDiff = new TDiffGrid(centralWidget());
  grdDiff->setObjectName(QStringLiteral("grdDiff"));
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(11);
  font.setStyleHint(QFont::TypeWriter);
  grdDiff->setFont(font);
  grdDiff->SetColWidth(0, 100);
  grdDiff->SetColWidth(1, 432);
  grdDiff->SetColWidth(2, 573);
  connect(grdDiff, &TDiffGrid::SelectCell, this, [this](int col, int row) { grdDiffSelectCell(col, row); });
  connect(grdDiff, &TDiffGrid::doubleClicked, this, [this] { RunCommand([this] { grdDiffDblClick(); }); });
  grdDiff->viewport()->installEventFilter(this);
  grdDiff->horizontalHeader()->viewport()->installEventFilter(this);
  grdDiff->installEventFilter(this);
}

// System colours come from the application's palette: the grid's own palette paints the area
// without cells in the button face.
QColor TfrmMain::ColorOf(TColorValue value) const { return ColorFromValue(value, QApplication::palette(grdDiff)); }

void TfrmMain::InvalidateGridRow(int row) { grdDiff->InvalidateRow(row); }

void TfrmMain::grdDiffSelectCell(int col, int row) {
  Q_UNUSED(col);
  if (row == FLastFramedRow) return;
  InvalidateGridRow(FLastFramedRow);
  InvalidateGridRow(row);
  FLastFramedRow = row;
}

void TfrmMain::ApplyGridColors() {
  const TGridColors colors{fColorAddedLines, fColorRemovedLines, fColorChangedLines, fColorDifferentTextInLine};
  grdDiff->SetColors(colors);
  pnlOverview->SetColors(colors);
  FFolderView->SetColors(colors);
}

int TfrmMain::BaseRowHeight() const { return grdDiff->BaseRowHeight(); }

void TfrmMain::UpdateRowHeight(int row) { grdDiff->UpdateRowHeight(row); }

void TfrmMain::UpdateAllRowHeights() {
  if (grdDiff) grdDiff->UpdateAllRowHeights();
}

void TfrmMain::grdDiffMouseDown(QWidget* surface, QMouseEvent* event) {
  FInColResize = false;
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = surface->mapTo(grdDiff, event->position().toPoint());
  int col = -1;
  int row = -1;
  if (!grdDiff->MouseToCell(point, col, row)) return;
  FLastMouseCol = col;
  FLastMouseRow = row;
  const QRect cell = grdDiff->CellRect(col, row);
  if (row == 0 && col >= 0 && col < grdDiff->ColCount() - 1 && std::abs(point.x() - (cell.left() + cell.width())) <= 4)
    FInColResize = true;
}

void TfrmMain::grdDiffMouseUp(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FInColResize) UpdateAllRowHeights();
  FInColResize = false;
}

bool TfrmMain::LineNumbersShown() const { return grdDiff->ColWidth(0) > 0; }

void TfrmMain::SetLineNumbersShown(bool shown) {
  grdDiff->SetColWidth(0, shown ? kLineNumberWidth : 0);
  StaticText1->setVisible(shown);
}

// Width that the grid's columns may share: the grid without its frame.
int TfrmMain::GridClientWidth() const { return grdDiff->width() - 2 * grdDiff->frameWidth(); }

void TfrmMain::FormResize() {
  grdDiff->SetColWidth(1, RoundHalfEven((GridClientWidth() - grdDiff->ColWidth(0)) / 2.0));
}

void TfrmMain::Timer1Timer() {
  const int col0 = grdDiff->ColWidth(0);
  const int col1 = grdDiff->ColWidth(1);
  if (col1 == iColWidth1 && grdDiff->ColWidth(2) == iColWidth2) return;
  iColWidth1 = col1;
  iColWidth2 = grdDiff->ColWidth(2);
  const int scrollBar = Panel2->isHidden() ? grdDiff->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  const int col2 = GridClientWidth() - col1 - col0 - scrollBar;
  const bool widthChanged = col2 != grdDiff->ColWidth(2);
  grdDiff->SetColWidth(2, col2);
  // Rows are measured again for the new width, so no wrapped line is cut off; while a column
  // border is dragged, the release measures them.
  if (widthChanged && !FInColResize) UpdateAllRowHeights();
  cmbLeft->setGeometry(col0 + 10, cmbLeft->y(), col1 - btnBrowseLeft->width() - 20, cmbLeft->height());
  btnBrowseLeft->move(cmbLeft->x() + cmbLeft->width() + 2, btnBrowseLeft->y());
  cmbRight->setGeometry(col0 + col1 + 10, cmbRight->y(), col2 - btnBrowseRight->width() - 50, cmbRight->height());
  btnBrowseRight->move(cmbRight->x() + cmbRight->width() + 2, btnBrowseRight->y());
}
