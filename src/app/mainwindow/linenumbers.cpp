// The status bar's line-number field: the selected row's line on each side, counted from 1 as
// editors count, "–" for a side without a line. A folder comparison's rows are files, not lines:
// there the field is empty.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"

#include <QLabel>

namespace {

QString LineNumber(int index) { return index >= 0 ? QString::number(index + 1) : QStringLiteral("\u2013"); }

}  // namespace

void TfrmMain::CreateLineNumberField() {
  lblLineNumbers = new QLabel(pnlBottom);
  lblLineNumbers->setObjectName(QStringLiteral("lblLineNumbers"));
  lblLineNumbers->setTextFormat(Qt::PlainText);
  connect(grdDiff, &TDiffGrid::SelectCell, this, [this] { UpdateLineNumbers(); });
}

void TfrmMain::UpdateLineNumbers() {
  const TDiffItems& items = ShownRows();
  const int item = grdDiff->Row() - 1;
  QString text;
  if (!ShowsFolders() && item >= 0 && item < items.size()) {
    text = Translate(QStringLiteral("Left")) + QLatin1Char(' ') + LineNumber(items[item].LeftIndex) +
           QStringLiteral(" \u00B7 ") + Translate(QStringLiteral("Right")) + QLatin1Char(' ') +
           LineNumber(items[item].RightIndex);
  }
  if (text == lblLineNumbers->text()) return;
  lblLineNumbers->setText(text);
  PlaceLineNumberField();
}

// Between the status line and the web link; the status line keeps the room up to the field.
void TfrmMain::PlaceLineNumberField() {
  if (!lblLineNumbers) return;
  lblLineNumbers->adjustSize();
  lblLineNumbers->move(lbHomepageURL->x() - 24 - lblLineNumbers->width(),
                       (pnlBottom->height() - lblLineNumbers->height()) / 2);
  const int room = lblLineNumbers->text().isEmpty() ? lbHomepageURL->x() : lblLineNumbers->x();
  lblStatus->resize(std::max(0, room - 16), lblStatus->height());
}
