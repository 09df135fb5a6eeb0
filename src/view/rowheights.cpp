#include "view/rowheights.h"

#include "view/textmetrics.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {

// How many measurements are remembered.
constexpr int MaxCachedHeights = 100'000;

}  // namespace

TRowHeightMeasurer::TRowHeightMeasurer(const QFont& font)
    : FFont(font), FBaseRowHeight(WgTextHeight(QFontMetrics(font)) + 2 * CellTextMargin), FWrap(font),
      FCache(MaxCachedHeights) {
  FOneLine = FWrap.Lines(1);
}

TCellTextLines TRowHeightMeasurer::CellLines(const QString& text, int boxWidth) {
  if (text.isEmpty()) return {};
  if (FWrap.FitsOnOneLine(text, boxWidth) && IsPlainAsciiLine(text)) return FOneLine;
  if (text.size() > LongCellText) return LongCellTextLines(text, FFont, boxWidth);
  const TCacheKey key{text, boxWidth};
  if (const TCellTextLines* cached = FCache.object(key)) return *cached;
  std::optional<int> count;
  if (FWrap.Applies() && IsPlainAsciiLine(text)) count = FWrap.CountLines(text, boxWidth);
  const TCellTextLines lines = count ? FWrap.Lines(*count) : MeasureCellText(text, FFont, boxWidth);
  // The cache keeps a copy of its own: a side's line would keep the whole block it is part of
  // (see LoadTextFile) for as long as the cache remembers it.
  FCache.insert({QString(text.constData(), text.size()), boxWidth}, new TCellTextLines(lines));
  return lines;
}

int TRowHeightMeasurer::CellRowHeight(const QString& text, int boxWidth) {
  if (text.isEmpty()) return 0;
  return std::min(CellHeight(text, boxWidth), MaxCellTextHeight) + 2 * CellTextMargin;
}

int TRowHeightMeasurer::RowHeight(const QString& leftText, const QString& rightText, int leftBoxWidth,
                                  int rightBoxWidth) {
  return std::max({FBaseRowHeight, CellRowHeight(leftText, leftBoxWidth), CellRowHeight(rightText, rightBoxWidth)});
}
