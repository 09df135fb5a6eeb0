// The overview strip beside the grid's scroll bar, and the layout of the area below the path row
// that the grid shares with the strip and the find bar.

#include "app/mainwindow/tfrmmain.h"
#include "view/diffgrid.h"
#include "view/diffoverview.h"
#include "view/findbar.h"

#include <QEvent>
#include <QScrollBar>

namespace {

// Calls back when the watched widget moves or changes its size.
class TGeometryWatcher : public QObject {
public:
  TGeometryWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), FChanged(std::move(changed)) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) FChanged();
    return false;
  }

private:
  std::function<void()> FChanged;
};

}  // namespace

void TfrmMain::CreateOverview() {
  pnlOverview = new TDiffOverview(centralWidget());
  pnlOverview->setObjectName(QStringLiteral("pnlOverview"));
  pnlOverview->hide();
  connect(pnlOverview, &TDiffOverview::ItemClicked, this, [this](int item) { CenterOnRow(item + 1); });
  const QScrollBar* scroll = grdDiff->verticalScrollBar();
  connect(scroll, &QScrollBar::valueChanged, this, [this] { UpdateOverviewFrame(); });
  connect(scroll, &QScrollBar::rangeChanged, this, [this] { UpdateOverviewFrame(); });
  // The strip stands beside the rows: the header band's height moves them.
  grdDiff->viewport()->installEventFilter(new TGeometryWatcher(pnlOverview, [this] {
    PlaceOverview();
    UpdateOverviewFrame();
  }));
}

// Under the path row: the grid, the strip at its right, the find bar below both and the sides'
// formats at the bottom.
void TfrmMain::LayoutGridArea(const QRect& area) {
  QRect grid = area;
  // The strip of the sides' formats at the bottom, the find bar over it, right under the grid.
  if (pnlFormats && !pnlFormats->isHidden()) {
    const int height = FormatStripHeight();
    pnlFormats->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    grid.setBottom(area.bottom() - height);
  }
  if (!pnlFindBar->isHidden()) {
    const int height = pnlFindBar->sizeHint().height();
    pnlFindBar->setGeometry(area.left(), grid.bottom() + 1 - height, area.width(), height);
    grid.setBottom(grid.bottom() - height);
  }
  if (!pnlOverview->isHidden()) grid.setRight(area.right() - TDiffOverview::StripWidth);
  // The right column takes the grid's new width at the next layout tick.
  if (grid.width() != grdDiff->width()) iColWidth2 = 0;
  grdDiff->setGeometry(grid);
  PlaceOverview();
  PlaceFormatLabels();
}

void TfrmMain::PlaceOverview() {
  if (pnlOverview->isHidden()) return;
  const QRect rows = grdDiff->viewport()->geometry().translated(grdDiff->pos());
  pnlOverview->setGeometry(grdDiff->geometry().right() + 1, rows.top(), TDiffOverview::StripWidth, rows.height());
}

// A folder comparison without differences has nothing to show in the strip.
bool TfrmMain::OverviewWanted() const {
  return Panel2->isHidden() && !ShowsFolderTree() && (!ShowsFolders() || FFolders.HasDifferences());
}

void TfrmMain::UpdateOverviewRows() {
  pnlOverview->SetRows(ShownRows());
  if (OverviewWanted() == pnlOverview->isHidden()) {
    pnlOverview->setVisible(OverviewWanted());
    LayoutClientArea();
  }
  UpdateOverviewFrame();
}

void TfrmMain::UpdateOverviewFrame() {
  pnlOverview->SetVisibleItems(grdDiff->TopRow() - 1, grdDiff->VisibleRowCount());
}
