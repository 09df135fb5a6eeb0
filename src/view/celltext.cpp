#include "view/celltext.h"

#include "common/keptbytes.h"
#include "view/asciiwrap.h"
#include "view/recentfirst.h"

#include <QFontMetricsF>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

QList<QTextLayout::FormatRange> ColouredFormats(const TColouredRanges& coloured) {
  QList<QTextLayout::FormatRange> formats;
  formats.reserve(coloured.size());
  for (const TColouredRange& range : coloured) {
    QTextCharFormat format;
    format.setForeground(range.Colour);
    formats.append({range.Start, range.Len, format});
  }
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

// The retrace of plain ASCII in the font; painting is done on the UI thread only.
TAsciiWrap& AsciiWrapOf(const QFont& font) {
  using TKept = std::pair<QFont, std::unique_ptr<TAsciiWrap>>;
  static std::vector<TKept> kept;
  return *RecentFirst(
              kept, 4, [&](const TKept& wrap) { return wrap.first == font && wrap.first.key() == font.key(); },
              [&] { return TKept{font, std::make_unique<TAsciiWrap>(font)}; })
              .second;
}

// The lines of a long text. Plain ASCII in a fixed-pitch font is retraced whole at once. Other
// texts are laid out a stretch at a time: a stretch is laid out alone and all but its last two
// lines are kept (the break of a line depends on the word after it, which the end of the stretch
// may have cut), and the next stretch starts where the first line not kept does. Tops follow
// LayOutCellLines: each line after the font's leading, on a whole pixel.
class TLongTextLines {
public:
  TLongTextLines(const QString& text, const QFont& font, int width) : FText(text), FFont(font), FWidth(width) {
    TAsciiWrap& wrap = AsciiWrapOf(font);
    if (!wrap.Applies() || !IsPlainAsciiLine(text)) return;
    const std::optional<int> count = wrap.CountLines(text, width, &FStarts);
    if (!count) {
      FStarts.clear();
      return;
    }
    FBottom = wrap.Lines(*count, &FTops).Height;
    FNext = text.size();
  }

  bool IsFor(const QString& text, const QFont& font, int width) const {
    // The text kept here holds its characters where they are: the same address is the same text.
    return FText.constData() == text.constData() && FText.size() == text.size() && FWidth == width && FFont == font &&
           FFont.key() == font.key();
  }
  // Lays lines out until one reaches below `y` and one holds `offset`, or the text ends.
  void Extend(qreal y, qsizetype offset) {
    while (FNext < FText.size() && (FBottom <= y || FNext <= offset)) LayOutStretch();
  }
  int Count() const { return int(FStarts.size()); }
  bool Unshared() const { return FText.isDetached(); }
  TCellTextLines Whole() {
    Extend(std::numeric_limits<qreal>::max(), FText.size());
    return {Count(), int(std::ceil(FBottom))};
  }
  qsizetype Start(int line) const { return line < Count() ? FStarts[size_t(line)] : FNext; }
  int Top(int line) const { return FTops[size_t(line)]; }
  // The line that holds the offset, or that reaches to y.
  int LineAtOffset(qsizetype offset) const {
    return int(std::upper_bound(FStarts.begin(), FStarts.end(), offset) - FStarts.begin()) - 1;
  }
  int LineAtY(qreal y) const {
    return std::max(0, int(std::upper_bound(FTops.begin(), FTops.end(), y) - FTops.begin()) - 1);
  }

private:
  void LayOutStretch() {
    for (qsizetype stretch = 8192;; stretch *= 2) {
      const qsizetype end = std::min(FText.size(), FNext + stretch);
      QTextLayout layout;
      SetUpCellLayout(layout, FText.mid(FNext, end - FNext), FFont);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(std::max(0, FWidth));
      layout.endLayout();
      const bool last = end == FText.size();
      const int kept = last ? layout.lineCount() : layout.lineCount() - 2;
      // A stretch of characters that take no room may hold too few lines to keep any.
      if (kept <= 0 && !last) continue;
      const qreal leading = QFontMetricsF(layout.font()).leading();
      for (int i = 0; i < kept; ++i) {
        const QTextLine line = layout.lineAt(i);
        const int top = int(std::ceil(FBottom + leading));
        FStarts.push_back(FNext + line.textStart());
        FTops.push_back(top);
        FBottom = top + (line.ascent() + line.descent());
      }
      FNext = last ? FText.size() : FNext + layout.lineAt(kept).textStart();
      return;
    }
  }

  const QString FText;
  const QFont FFont;
  const int FWidth;
  std::vector<qsizetype> FStarts;
  std::vector<int> FTops;
  qsizetype FNext = 0;  // where the first line not laid out yet starts
  qreal FBottom = 0;
};

// The lines of the long texts painted last; painting is done on the UI thread only.
TLongTextLines& LongTextLines(const QString& text, const QFont& font, int width) {
  static std::vector<std::unique_ptr<TLongTextLines>> kept;
  constexpr size_t kKept = 8;
  // The lines of a text that nobody else holds any more go, so as not to keep the text alive: a
  // line of many megabytes of a comparison closed or compared again.
  std::erase_if(kept, [](const auto& lines) { return lines->Unshared(); });
  return *RecentFirst(
      kept, kKept, [&](const auto& lines) { return lines->IsFor(text, font, width); },
      [&] { return std::make_unique<TLongTextLines>(text, font, width); });
}

// The lines [first, last) of a long text, laid out alone and drawn where they lie in the cell.
void PaintLongText(QPainter& painter, const QPointF& origin, const QString& text, const THighlightRanges& ranges,
                   const QColor& highlightBackground, const QRectF& shown, const TMarkedRange& marked, int width) {
  const QFont font(painter.font(), painter.device());
  TLongTextLines& lines = LongTextLines(text, font, width);
  const qreal top = shown.top() - origin.y();
  const qreal bottom = shown.bottom() - origin.y();
  lines.Extend(bottom, -1);
  if (lines.Count() == 0) return;
  const int first = lines.LineAtY(top);
  const int last = lines.LineAtY(bottom) + 1;
  const qsizetype from = lines.Start(first);
  const qsizetype to = lines.Start(last);
  QTextLayout layout;
  SetUpCellLayout(layout, text.mid(from, to - from), painter.font(), painter.device());
  LayOutCellLines(layout, width);
  const qreal shift = lines.Top(first) - (layout.lineCount() > 0 ? layout.lineAt(0).y() : 0);
  const QPointF place = origin + QPointF(0, shift);
  // The ranges as offsets into the stretch drawn.
  THighlightRanges inStretch;
  for (const THighlightRange& range : ranges) {
    const qsizetype start = std::max<qsizetype>(range.Start, from);
    const qsizetype end = std::min<qsizetype>(qsizetype(range.Start) + range.Len, to);
    if (start < end) inStretch.append({qint32(start - from), qint32(end - start)});
  }
  const THighlightRange& found = marked.Range;
  const TMarkedRange markedInStretch{{qint32(found.Start - from), found.Len}, marked.Background};
  MarkRanges(painter, layout, place, inStretch, highlightBackground, shown);
  if (found.Len > 0) MarkRanges(painter, layout, place, {markedInStretch.Range}, marked.Background, shown);
  layout.draw(&painter, place, {}, shown);
}

// How far the text of a cell lower than its text is drawn above the cell's top: nothing while the
// cell's top is in view, the whole surplus once its bottom is, in proportion in between.
qreal HiddenAbove(QPainter& painter, const QRect& textRect, const QString& text, const QRectF& visible) {
  const int height = LongTextLines(text, QFont(painter.font(), painter.device()), textRect.width()).Whole().Height;
  const qreal travel = textRect.height() - visible.height();
  if (height <= textRect.height() || travel <= 0) return 0;
  const qreal progress = std::clamp((visible.top() - textRect.top()) / travel, 0.0, 1.0);
  return std::round(progress * (height - textRect.height()));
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
                             const QColor& highlightBackground, const QRectF& visible, const TMarkedRange& marked,
                             const TColouredRanges& coloured) {
  const QRect textRect = cell.adjusted(CellTextMargin, CellTextMargin, -CellTextMargin, -CellTextMargin);
  const QRectF shown = visible & QRectF(cell);
  if (text.isEmpty() || textRect.width() <= 2 || textRect.height() <= 2 || shown.isEmpty()) return {};

  painter.save();
  painter.setClipRect(cell, Qt::IntersectClip);
  TCellTextLines lines;
  if (text.size() > LongCellText) {
    const QPointF origin = textRect.topLeft() - QPointF(0, HiddenAbove(painter, textRect, text, visible));
    PaintLongText(painter, origin, text, ranges, highlightBackground, shown, marked, textRect.width());
  } else {
    QTextLayout layout;
    SetUpCellLayout(layout, text, painter.font(), painter.device());
    if (!coloured.isEmpty()) layout.setFormats(ColouredFormats(coloured) + layout.formats());
    lines = LayOutCellLines(layout, textRect.width(), shown.bottom() - textRect.top());
    MarkRanges(painter, layout, textRect.topLeft(), ranges, highlightBackground, shown);
    if (marked.Range.Len > 0) MarkRanges(painter, layout, textRect.topLeft(), {marked.Range}, marked.Background, shown);
    layout.draw(&painter, textRect.topLeft(), {}, shown);
  }
  painter.restore();
  return lines;
}

namespace {
// The ranges as offsets into the part of a text from `from` to `to`.
THighlightRanges RangesWithin(const THighlightRanges& ranges, qsizetype from, qsizetype to) {
  THighlightRanges within;
  for (const THighlightRange& range : ranges) {
    const qsizetype start = std::max<qsizetype>(range.Start, from);
    const qsizetype end = std::min<qsizetype>(qsizetype(range.Start) + range.Len, to);
    if (start < end) within.append({qint32(start - from), qint32(end - start)});
  }
  return within;
}

// The coloured ranges within the part of a text from `from` to `to`, as offsets into that part.
TColouredRanges ColouredWithin(const TColouredRanges& coloured, qsizetype from, qsizetype to) {
  TColouredRanges within;
  for (const TColouredRange& range : coloured) {
    const qsizetype start = std::max<qsizetype>(range.Start, from);
    const qsizetype end = std::min<qsizetype>(qsizetype(range.Start) + range.Len, to);
    if (start < end) within.append({qint32(start - from), qint32(end - start), range.Colour});
  }
  return within;
}

qreal CharacterWidth(const QFont& font) { return QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')); }
}  // namespace

void PaintUnwrappedCellText(QPainter& painter, const QRect& cell, const QString& text, const THighlightRanges& ranges,
                            const QColor& highlightBackground, int scroll, const TMarkedRange& marked,
                            const TColouredRanges& coloured) {
  const QRect textRect = cell.adjusted(CellTextMargin, CellTextMargin, -CellTextMargin, -CellTextMargin);
  if (text.isEmpty() || textRect.width() <= 2 || textRect.height() <= 2) return;
  // Of a long line, the characters from a little before the view to a little after it.
  qsizetype from = 0, to = text.size();
  const qreal width = CharacterWidth(painter.font());
  if (text.size() > LongCellText && width > 0) {
    from = std::clamp<qsizetype>(qsizetype(scroll / width) - 16, 0, text.size());
    to = std::min<qsizetype>(text.size(), from + qsizetype(textRect.width() / width) + 32);
  }
  painter.save();
  painter.setClipRect(textRect, Qt::IntersectClip);
  QTextLayout layout;
  SetUpCellLayout(layout, text.mid(from, to - from), painter.font(), painter.device());
  if (!coloured.isEmpty()) layout.setFormats(ColouredFormats(ColouredWithin(coloured, from, to)) + layout.formats());
  QTextOption option = layout.textOption();
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout.endLayout();
  const QPointF origin = textRect.topLeft() + QPointF(from * width - scroll, 0);
  const QRectF shown(textRect);
  MarkRanges(painter, layout, origin, RangesWithin(ranges, from, to), highlightBackground, shown);
  if (marked.Range.Len > 0)
    MarkRanges(painter, layout, origin, RangesWithin({marked.Range}, from, to), marked.Background, shown);
  layout.draw(&painter, origin);
  painter.restore();
}

int UnwrappedTextX(const QString& text, const QFont& font, qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, text.size());
  if (text.size() > LongCellText) return int(offset * CharacterWidth(font));
  return int(QFontMetricsF(font).horizontalAdvance(DisplayText(text.left(offset))));
}

int UnwrappedWidthOf(qsizetype characters, const QFont& font) {
  return int(std::min<qreal>(characters * CharacterWidth(font), std::numeric_limits<int>::max() / 2));
}

int ViewTopForText(int textTop, int shown, int height, int view) {
  const int travel = shown - view;
  if (height <= shown || travel <= 0) return textTop;
  const qint64 top = std::clamp<qint64>(textTop, 0, height - view);
  return int(top * travel / (height - view));
}

TCellTextLines LongCellTextLines(const QString& text, const QFont& font, int width) {
  return LongTextLines(text, font, width).Whole();
}

int CellLineTop(const QString& text, const QFont& font, int width, qsizetype offset, QPaintDevice* device) {
  const QFont shownFont = device ? QFont(font, device) : font;
  if (text.size() > LongCellText) {
    TLongTextLines& lines = LongTextLines(text, shownFont, width);
    lines.Extend(-1, offset);
    return lines.Count() > 0 ? lines.Top(std::max(0, lines.LineAtOffset(offset))) : 0;
  }
  QTextLayout layout;
  SetUpCellLayout(layout, text, font, device);
  LayOutCellLines(layout, width);
  const QTextLine line = layout.lineForTextPosition(int(std::min<qsizetype>(offset, text.size())));
  return line.isValid() ? int(line.y()) : 0;
}
