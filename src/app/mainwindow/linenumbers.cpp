// The status bar's field with the selected row's line on each side, counted from 1 as editors
// count, "–" for a side without a line; empty in a folder comparison, whose rows are files.

#include "app/mainwindow/tfrmmain.h"

#include <QLabel>

void TfrmMain::CreateLineNumberField() {
  lblLineNumbers = new QLabel(pnlBottom);
  lblLineNumbers->setObjectName(QStringLiteral("lblLineNumbers"));
  lblLineNumbers->setTextFormat(Qt::PlainText);
  lblLineNumbers->hide();
  connect(FTextView, &TTextComparisonView::SelectionMoved, this, [this] { UpdateLineNumbers(); });
}

// The status line keeps the room up to the field, or up to the link while the field is empty.
void TfrmMain::UpdateLineNumbers() {
  const QString text = FTextView->LineNumbersText();
  if (text == lblLineNumbers->text()) return;
  lblLineNumbers->setText(text);
  lblLineNumbers->setVisible(!text.isEmpty());
}
