#include "view/diffoverview.h"

#include "view/colorvalue.h"
#include "view/theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

QList<TOverviewRun> OverviewRuns(const TDiffItems& items) {
  QList<TOverviewRun> runs;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const TDiffKind kind = items[i].Kind;
    if (kind == dkEqual) continue;
    if (!runs.isEmpty() && runs.last().Kind == kind && runs.last().Last == i - 1) runs.last().Last = int(i);
    else runs.append({int(i), int(i), kind});
  }
  return runs;
}

// Top(i) > y holds from i = ceil((y + 1) * items / height) on.
qsizetype TOverviewScale::FirstBelow(int y) const {
  if (y < 0) return 0;
  return std::min(FItems, ((qsizetype(y) + 1) * FItems + FHeight - 1) / FHeight);
}

std::pair<qsizetype, qsizetype> TOverviewScale::ItemsAt(int y) const {
  const qsizetype end = std::max<qsizetype>(FirstBelow(y), 1);
  // No item starts on this row: the one that started above reaches down to it.
  return {std::min(FirstBelow(y - 1), end - 1), end};
}

TDiffOverview::TDiffOverview(QWidget* parent) : QWidget(parent) {
  setFixedWidth(StripWidth);
  setCursor(Qt::PointingHandCursor);
}

void TDiffOverview::SetRows(const TDiffItems& items) {
  FRuns = OverviewRuns(items);
  FItemCount = int(items.size());
  update();
}

void TDiffOverview::SetColors(const TGridColors& colors) {
  FColors = colors;
  update();
}

void TDiffOverview::SetVisibleItems(int first, int count) {
  if (first == FFirstVisible && count == FVisibleCount) return;
  FFirstVisible = first;
  FVisibleCount = count;
  update();
}

QColor TDiffOverview::KindColor(TDiffKind kind) const {
  return ::KindColor(FColors, kind, QApplication::palette(this));
}

TDiffKind TDiffOverview::KindAtPixel(const TOverviewScale& scale, int y) const {
  const auto [first, end] = scale.ItemsAt(y);
  const auto run = std::lower_bound(FRuns.cbegin(), FRuns.cend(), first,
                                    [](const TOverviewRun& r, qsizetype item) { return r.Last < item; });
  return run != FRuns.cend() && run->First < end ? run->Kind : dkEqual;
}

void TDiffOverview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& palette = QApplication::palette(this);
  painter.fillRect(rect(), palette.color(QPalette::Mid));
  const QRect area = MarkArea();
  painter.fillRect(area, KindColor(dkEqual));
  if (FItemCount == 0) return;
  // The shade of the rows on screen lies under the marks, its outline over them.
  const QRect frame = VisibleFrame(area);
  QColor shade = ColorFromValue(clWindowText, palette);
  shade.setAlpha(40);
  painter.fillRect(frame, shade);
  PaintMarks(painter, area);
  PaintMovedPairs(painter, area);
  painter.setPen(ColorFromValue(clWindowText, palette));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

// Pixel rows of one kind in a row are one mark; an edge of the same colour, darker in the light
// look and lighter in the dark one, keeps a one-row mark visible.
void TDiffOverview::PaintMarks(QPainter& painter, const QRect& area) const {
  const TOverviewScale scale(FItemCount, area.height());
  int y = 0;
  while (y < area.height()) {
    const TDiffKind kind = KindAtPixel(scale, y);
    int end = y + 1;
    while (end < area.height() && KindAtPixel(scale, end) == kind) ++end;
    if (kind != dkEqual) {
      const QRect mark(area.left(), area.top() + y, area.width(), std::max(end - y, 2));
      const QColor colour = KindColor(kind);
      painter.fillRect(mark, colour);
      painter.setPen(IsDarkPalette(QApplication::palette(this)) ? colour.lighter(160) : colour.darker(160));
      painter.drawRect(mark.adjusted(0, 0, -1, -1));
    }
    y = end;
  }
}

void TDiffOverview::SetMovedBlocks(const TMovedBlocks& moved) {
  FMovedPairs = moved.BlockRows();
  update();
}

// A bracket in the moved blocks' colour from one end of a block to the other: a tick at each
// end and a line between them, in the middle of the strip.
void TDiffOverview::PaintMovedPairs(QPainter& painter, const QRect& area) const {
  if (FMovedPairs.empty()) return;
  const TOverviewScale scale(FItemCount, area.height());
  const bool dark = IsDarkPalette(QApplication::palette(this));
  const QColor moved = ColorFromValue(ThemedGridColors(FColors, dark).MovedLines, QApplication::palette(this));
  painter.save();
  painter.setPen(QPen(dark ? moved.lighter(170) : moved.darker(220), 2));
  const int middle = area.left() + area.width() / 2;
  for (const TMovedBlocks::TBlockRows& pair : FMovedPairs) {
    const int from = area.top() + (scale.Top(pair.LeftFirst) + scale.Bottom(pair.LeftLast)) / 2;
    const int to = area.top() + (scale.Top(pair.RightFirst) + scale.Bottom(pair.RightLast)) / 2;
    painter.drawLine(area.left() + 2, from, middle, from);
    painter.drawLine(middle, from, middle, to);
    painter.drawLine(middle, to, area.right() - 1, to);
  }
  painter.restore();
}

QRect TDiffOverview::VisibleFrame(const QRect& area) const {
  const TOverviewScale scale(FItemCount, area.height());
  const int top = scale.Top(FFirstVisible);
  const int bottom = scale.Bottom(std::max(FFirstVisible + FVisibleCount - 1, FFirstVisible));
  return QRect(area.left(), area.top() + top, area.width(), std::max(bottom - top, 3));
}

void TDiffOverview::AskForItemAt(int y) {
  if (FItemCount == 0) return;
  const QRect area = MarkArea();
  const TOverviewScale scale(FItemCount, area.height());
  emit ItemClicked(int(scale.ItemsAt(std::clamp(y - area.top(), 0, area.height() - 1)).first));
}

void TDiffOverview::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) AskForItemAt(event->position().toPoint().y());
}

void TDiffOverview::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) AskForItemAt(event->position().toPoint().y());
}
