// What the rows do not show: a strip under the grid names each side's encoding and line breaks,
// marked in the changed-row colour where the two differ, and the options that leave differences
// out are checkable entries of the Compare menu (the status line names those that are on).

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"
#include "workspace/formatnotes.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace {

constexpr int kFormatMargin = 4;

// The options, in the order of TDiffOptions.
constexpr bool TDiffOptions::*kIgnoreFlags[] = {
    &TDiffOptions::IgnoreCase,      &TDiffOptions::IgnoreAllWhiteSpace,      &TDiffOptions::IgnoreWsAmount,
    &TDiffOptions::IgnoreLeadingWhiteSpace, &TDiffOptions::IgnoreTrailingWhiteSpace, &TDiffOptions::IgnoreBlankLines};

}  // namespace

void TfrmMain::CreateFormatStrip() {
  pnlFormats = new QWidget(centralWidget());
  pnlFormats->setObjectName(QStringLiteral("pnlFormats"));
  pnlFormats->hide();
  for (TSide side : {sdLeft, sdRight}) {
    lblFormats[side] = new QLabel(pnlFormats);
    lblFormats[side]->setObjectName(side == sdLeft ? QStringLiteral("lblLeftFormat") : QStringLiteral("lblRightFormat"));
    lblFormats[side]->setTextFormat(Qt::PlainText);
    lblFormats[side]->setAutoFillBackground(true);
  }
  connect(grdDiff->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceFormatLabels(); });
  connect(&FWorkspace, &TWorkspace::RowsChanged, this, [this] { UpdateFormatStrip(); });
}

int TfrmMain::FormatStripHeight() const { return pnlFormats->fontMetrics().height() + 6; }

// Text comparisons and documents have formats; folders and binary files do not.
bool TfrmMain::FormatStripWanted() const {
  return Panel2->isHidden() && !FWorkspace.FolderMode() && !FWorkspace.Binary();
}

void TfrmMain::UpdateFormatStrip() {
  if (!pnlFormats) return;
  const TTextFormat formats[2] = {FWorkspace.Format(sdLeft), FWorkspace.Format(sdRight)};
  // A document's text is held in one format whatever the document's own was.
  const bool differ = !FWorkspace.Source(sdLeft).IsDocument && !FormatDifferences(formats[0], formats[1]).isEmpty();
  for (TSide side : {sdLeft, sdRight}) {
    lblFormats[side]->setText(FormatDescription(formats[side]));
    QPalette colours = pnlFormats->palette();
    if (differ) colours.setColor(QPalette::Window, ColorOf(fColorChangedLines));
    lblFormats[side]->setPalette(colours);
  }
  if (FormatStripWanted() == pnlFormats->isHidden()) {
    pnlFormats->setVisible(FormatStripWanted());
    LayoutClientArea();
  }
  PlaceFormatLabels();
}

// Each side's label under its column.
void TfrmMain::PlaceFormatLabels() {
  if (!pnlFormats || pnlFormats->isHidden()) return;
  const int origin = grdDiff->x() - pnlFormats->x() + grdDiff->viewport()->x();
  for (TSide side : {sdLeft, sdRight}) {
    const int col = side == sdLeft ? 1 : 2;
    const int left = origin + grdDiff->columnViewportPosition(col);
    lblFormats[side]->setGeometry(left, 0, std::max(0, grdDiff->ColWidth(col)), pnlFormats->height());
    lblFormats[side]->setContentsMargins(kFormatMargin, 0, kFormatMargin, 0);
  }
}

void TfrmMain::CreateIgnoreEntries() {
  Compare1->addSeparator();
  for (size_t i = 0; i < std::size(kIgnoreFlags); ++i) {
    QAction* action = Compare1->addAction(QString());
    action->setObjectName(QStringLiteral("mmIgnore%1").arg(i));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, i](bool on) { RunCommand([=, this] { SetIgnoreOption(int(i), on); }); });
    mmIgnore[i] = action;
  }
}

// The settings dialog's texts, as plain menu captions.
void TfrmMain::ApplyIgnoreEntryTexts() {
  const auto text = [this](int index, const char* english) {
    mmIgnore[index]->setText(Translate(QString::fromUtf8(english)).replace(QLatin1Char('&'), QLatin1String("&&")));
  };
  text(0, "Ignore case");
  text(1, "Ignore all whitespaces ");
  text(2, "Ignore changes in amount of white space in line");
  text(3, "Ignore leading white space");
  text(4, "Ignore trailing white space");
  text(5, "Ignore blank lines");
}

void TfrmMain::UpdateIgnoreEntries() {
  const TDiffOptions options = FWorkspace.CurrentDiffOptions();
  for (size_t i = 0; i < std::size(kIgnoreFlags); ++i)
    if (mmIgnore[i]) mmIgnore[i]->setChecked(options.*kIgnoreFlags[i]);
}

// As the settings dialog applies an option: kept in the settings, and the rows recomputed.
void TfrmMain::SetIgnoreOption(int index, bool on) {
  TDiffOptions options = FWorkspace.CurrentDiffOptions();
  options.*kIgnoreFlags[index] = on;
  FWorkspace.SetDiffOptions(options);
  UpdateIgnoreEntries();
  SaveSettings();
  if (FWorkspace.FolderMode()) return;
  FWorkspace.RecomputeDiffAsync();
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
}
