#include "view/celltext.h"

#include "common/keptbytes.h"

#include <QFontMetricsF>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Tabs are not expanded: each takes the room of a blank. A line break inside a cell's text (an
// edited cell) starts a new line of the cell. A byte that did not decode (common/keptbytes.h) is
// shown as the replacement character, in a colour of its own.
QString DisplayText(const QString& text) {
  QString shown = text;
  for (QChar& c : shown) {
    if (c == u'\t' || c == u'\r') c = u' ';
    else if (c == u'\n') c = QChar::LineSeparator;
  }
  if (keptbytes::HasSurrogate(text))
    for (qsizetype i = 0; i < text.size(); ++i)
      if (keptbytes::IsKeptByte(text, i)) shown[i] = QChar::ReplacementCharacter;
  return shown;
}

QList<QTextLayout::FormatRange> KeptByteFormats(const QString& text) {
  QList<QTextLayout::FormatRange> formats;
  if (!keptbytes::HasSurrogate(text)) return formats;
  QTextCharFormat marked;
  marked.setForeground(KeptByteColour);
  for (qsizetype i = 0; i < text.size(); ++i)
    if (keptbytes::IsKeptByte(text, i)) formats.append({int(i), 1, marked});
  return formats;
}

// Fills the background of the ranges, line by line, under the text still to be drawn.
void MarkRanges(QPainter& painter, const QTextLayout& layout, const QPointF& origin, const THighlightRanges& ranges,
                const QColor& background, const QRectF& visible) {
  qsizetype first = 0;  // the ranges are sorted and apart: each line starts where the last one left off
  for (int i = 0; i < layout.lineCount() && first < ranges.size(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const int from = line.textStart();
    const int to = from + line.textLength();
    while (first < ranges.size() && ranges[first].Start + ranges[first].Len <= from) ++first;
    const qreal top = origin.y() + line.y();
    if (top > visible.bottom() || top + line.height() < visible.top()) continue;
    for (qsizetype k = first; k < ranges.size() && ranges[k].Start < to; ++k) {
      const qreal x1 = line.cursorToX(std::max(ranges[k].Start, from));
      const qreal x2 = line.cursorToX(std::min(ranges[k].Start + ranges[k].Len, to));
      painter.fillRect(QRectF(origin.x() + std::min(x1, x2), top, std::abs(x2 - x1), line.height()), background);
    }
  }
}

}  // namespace

void SetUpCellLayout(QTextLayout& layout, const QString& text, const QFont& font, QPaintDevice* device) {
  layout.setText(DisplayText(text));
  layout.setFormats(KeptByteFormats(text));
  layout.setFont(device ? QFont(font, device) : font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
}

// Lines start on whole pixels, each after the font's leading, the way the toolkit stacks the
// lines of a wrapped text.
TCellTextLines LayOutCellLines(QTextLayout& layout, int width, qreal stopAt) {
  const qreal leading = QFontMetricsF(layout.font()).leading();
  qreal height = 0;
  int count = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(0, width));
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    ++count;
    if (height >= stopAt) break;
  }
  layout.endLayout();
  return {count, int(std::ceil(height))};
}

TCellTextLines MeasureCellText(const QString& text, const QFont& font, int width) {
  QTextLayout layout;
  SetUpCellLayout(layout, text, font);
  return LayOutCellLines(layout, width);
}

TCellTextLines PaintCellText(QPainter& painter, const QRect& cell, const QString& text, const THighlightRanges& ranges,
                             const QColor& highlightBackground, const QRectF& visible) {
  const QRect textRect = cell.adjusted(CellTextMargin, CellTextMargin, -CellTextMargin, -CellTextMargin);
  const QRectF shown = visible & QRectF(cell);
  if (text.isEmpty() || textRect.width() <= 2 || textRect.height() <= 2 || shown.isEmpty()) return {};

  QTextLayout layout;
  SetUpCellLayout(layout, text, painter.font(), painter.device());
  const TCellTextLines lines = LayOutCellLines(layout, textRect.width(), shown.bottom() - textRect.top());
  painter.save();
  painter.setClipRect(cell, Qt::IntersectClip);
  MarkRanges(painter, layout, textRect.topLeft(), ranges, highlightBackground, shown);
  layout.draw(&painter, textRect.topLeft(), {}, shown);
  painter.restore();
  return lines;
}
