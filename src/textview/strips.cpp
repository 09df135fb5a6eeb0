// What stands around the grid: the overview strip beside it, the find bar below it and the strip
// of the sides' formats at the bottom, and the layout of the area they share with the grid.
// A find match selects its row on the side that holds it and centres it as the difference
// navigation does; the text found is marked in its cell. The format strip names each side's
// encoding and line breaks, marked in the changed-row colour where the two differ.

#include "textview/textcomparisonview.h"

#include "i18n/translations.h"
#include "view/colorvalue.h"
#include "view/diffgrid.h"
#include "view/diffoverview.h"
#include "view/findbar.h"
#include "workspace/formatnotes.h"
#include "workspace/search.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

namespace {

constexpr int kFormatMargin = 4;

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

// A folder comparison shows each row's relative path on the sides that have the file.
TDiffItems FolderSearchItems(const TDiffItems& items) {
  TDiffItems rows = items;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i].LeftIndex >= 0) rows[i].LeftIndex = int(i);
    if (rows[i].RightIndex >= 0) rows[i].RightIndex = int(i);
  }
  return rows;
}

}  // namespace

void TTextComparisonView::resizeEvent(QResizeEvent*) { LayoutGridArea(); }

// The grid, the overview strip at its right, the shared horizontal scroll bar of unwrapped lines
// below both, then the find bar and the sides' formats at the bottom.
void TTextComparisonView::LayoutGridArea() {
  const QRect area = rect();
  QRect grid = area;
  if (!pnlFormats->isHidden()) {
    const int height = FormatStripHeight();
    pnlFormats->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    grid.setBottom(area.bottom() - height);
  }
  if (!pnlFindBar->isHidden()) {
    const int height = pnlFindBar->sizeHint().height();
    pnlFindBar->setGeometry(area.left(), grid.bottom() + 1 - height, area.width(), height);
    grid.setBottom(grid.bottom() - height);
  }
  if (!sbText->isHidden()) {
    const int height = sbText->sizeHint().height();
    sbText->setGeometry(area.left(), grid.bottom() + 1 - height, area.width(), height);
    grid.setBottom(grid.bottom() - height);
  }
  if (!pnlOverview->isHidden()) grid.setRight(area.right() - TDiffOverview::StripWidth);
  // The right column takes the grid's new width at the next layout tick.
  if (grid.width() != grdDiff->width()) FColumnWidths.second = 0;
  grdDiff->setGeometry(grid);
  PlaceOverview();
  PlaceFormatLabels();
}

// ---------------------------------------------------------------------------------------------
// The overview strip

void TTextComparisonView::CreateOverview() {
  pnlOverview = new TDiffOverview(this);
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

void TTextComparisonView::PlaceOverview() {
  if (pnlOverview->isHidden()) return;
  const QRect rows = grdDiff->viewport()->geometry().translated(grdDiff->pos());
  pnlOverview->setGeometry(grdDiff->geometry().right() + 1, rows.top(), TDiffOverview::StripWidth, rows.height());
}

// A folder comparison without differences has nothing to show in the strip.
bool TTextComparisonView::OverviewWanted() const { return !FFolders || FFolders->HasDifferences(); }

void TTextComparisonView::UpdateOverviewRows() {
  pnlOverview->SetRows(ShownRows());
  pnlOverview->SetMovedBlocks(FFolders ? TMovedBlocks() : FComparison.MovedBlocks());
  if (OverviewWanted() == pnlOverview->isHidden()) {
    pnlOverview->setVisible(OverviewWanted());
    LayoutGridArea();
  }
  UpdateOverviewFrame();
}

void TTextComparisonView::UpdateOverviewFrame() {
  pnlOverview->SetVisibleItems(grdDiff->TopRow() - 1, grdDiff->VisibleRowCount());
}

// ---------------------------------------------------------------------------------------------
// The find bar

void TTextComparisonView::CreateFindBar() {
  pnlFindBar = new TFindBar(this);
  pnlFindBar->setObjectName(QStringLiteral("pnlFindBar"));
  pnlFindBar->hide();
  connect(pnlFindBar, &TFindBar::FindNext, this, [this] { FRun([this] { FindText(true); }); });
  connect(pnlFindBar, &TFindBar::FindPrevious, this, [this] { FRun([this] { FindText(false); }); });
  connect(pnlFindBar, &TFindBar::Closed, this, [this] { FindBarClosed(); });
}

void TTextComparisonView::SetFindTexts() {
  pnlFindBar->SetTexts(Translate(QStringLiteral("Match case")), Translate(QStringLiteral("Find Next")),
                       Translate(QStringLiteral("Find Previous")), Translate(QStringLiteral("Close")));
}

void TTextComparisonView::OpenFindBar() {
  pnlFindBar->Open();
  LayoutGridArea();
}

void TTextComparisonView::FindBarClosed() {
  grdDiff->Model().ClearFound();
  LayoutGridArea();
  grdDiff->setFocus(Qt::OtherFocusReason);
}

// From the selected row on; without a text to look for, the bar opens to take one.
void TTextComparisonView::FindText(bool forward) {
  if (pnlFindBar->Text().isEmpty()) {
    OpenFindBar();
    return;
  }
  if (pnlFindBar->isHidden()) {
    pnlFindBar->show();
    LayoutGridArea();
  }
  CloseCellEditorKeepingTyping();
  // The rows must describe the lines they point into.
  WithCurrentRows([this, forward] { FindInShownRows(forward); });
}

void TTextComparisonView::FindInShownRows(bool forward) {
  const TFindQuery query{pnlFindBar->Text(), pnlFindBar->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive};
  const int from = grdDiff->Row() - 1;
  const TFindDirection direction = forward ? fdForward : fdBackward;
  TFindMatch match;
  if (FFolders) {
    const QStringList& paths = FFolders->Listing().Paths;
    match = FindInRows(FolderSearchItems(FFolders->Rows()), paths, paths, query, from, direction);
  } else {
    if (!FComparison.RowsCurrent()) {
      FUi.Beep();
      return;
    }
    match = FindInRows(FComparison.DiffItems(), FComparison.Text(sdLeft), FComparison.Text(sdRight), query, from,
                       direction);
  }
  if (match.Item < 0) {
    pnlFindBar->ShowNote(Translate(QStringLiteral("Not found")));
    return;
  }
  CenterOnRow(match.Item + 1);
  const int col = ColumnOf(match.Side);
  grdDiff->SetCol(col);
  grdDiff->ShowFoundText(col, match.Item + 1, match.Start, match.Length);
  ShowTextOf(col, match.Item + 1, match.Start, match.Length);
  if (!match.Wrapped) pnlFindBar->ShowNote({});
  else if (forward) pnlFindBar->ShowNote(Translate(QStringLiteral("Continued from the top")));
  else pnlFindBar->ShowNote(Translate(QStringLiteral("Continued from the bottom")));
}

// ---------------------------------------------------------------------------------------------
// The strip of the sides' formats

void TTextComparisonView::CreateFormatStrip() {
  pnlFormats = new QWidget(this);
  pnlFormats->setObjectName(QStringLiteral("pnlFormats"));
  pnlFormats->hide();
  const QString names[SideCount] = {QStringLiteral("lblLeftFormat"), QStringLiteral("lblRightFormat")};
  for (TSide side : AllSides()) {
    lblFormats[side] = new QLabel(pnlFormats);
    lblFormats[side]->setObjectName(names[side]);
    lblFormats[side]->setTextFormat(Qt::PlainText);
    lblFormats[side]->setAutoFillBackground(true);
  }
  connect(grdDiff->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceFormatLabels(); });
}

int TTextComparisonView::FormatStripHeight() const { return pnlFormats->fontMetrics().height() + 6; }

// Text comparisons and documents have formats; folders and binary files do not.
bool TTextComparisonView::FormatStripWanted() const { return !FFolders && !FComparison.Binary(); }

void TTextComparisonView::UpdateFormatStrip() {
  const TTextFormat formats[SideCount] = {FComparison.Format(sdLeft), FComparison.Format(sdRight)};
  // A document's text is held in one format whatever the document's own was.
  const bool differ = !FComparison.Source(sdLeft).IsDocument && !FormatDifferences(formats[0], formats[1]).isEmpty();
  for (TSide side : AllSides()) {
    lblFormats[side]->setText(FComparison.SideRead(side) ? FormatDescription(formats[side]) : QString());
    QPalette colours = pnlFormats->palette();
    if (differ) colours.setColor(QPalette::Window, ColorOf(FColors.ChangedLines));
    lblFormats[side]->setPalette(colours);
  }
  if (FormatStripWanted() == pnlFormats->isHidden()) {
    pnlFormats->setVisible(FormatStripWanted());
    LayoutGridArea();
  }
  PlaceFormatLabels();
}

// Each side's label under its column.
void TTextComparisonView::PlaceFormatLabels() {
  if (pnlFormats->isHidden()) return;
  const int origin = grdDiff->x() - pnlFormats->x() + grdDiff->viewport()->x();
  for (TSide side : AllSides()) {
    const int col = ColumnOf(side);
    const int left = origin + grdDiff->columnViewportPosition(col);
    lblFormats[side]->setGeometry(left, 0, std::max(0, grdDiff->ColWidth(col)), pnlFormats->height());
    lblFormats[side]->setContentsMargins(kFormatMargin, 0, kFormatMargin, 0);
  }
}
