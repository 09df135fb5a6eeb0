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
// How far the estimated width of a run may be off the toolkit's own sum of advances.
constexpr qreal AdvanceTolerance = 0.5;

// Printable ASCII and the tab, which takes the room of a blank.
bool IsPlainAsciiLine(const QString& text) {
  // Without an early exit the loop runs on whole vectors of characters.
  const auto* units = reinterpret_cast<const quint16*>(text.utf16());
  unsigned other = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    other |= unsigned(quint16(units[i] - 0x20) > 0x5E) & unsigned(units[i] != u'\t');
  return other == 0;
}

// The common advance of all printable ASCII characters, or 0 when the font is not fixed-pitch
// or any of them differs.
qreal CommonAsciiAdvance(const QFont& font) {
  if (!QFontInfo(font).fixedPitch()) return 0;
  const QFontMetricsF metrics(font);
  const qreal advance = metrics.horizontalAdvance(QChar(u' '));
  QString all;
  for (char16_t c = 0x21; c <= 0x7E; ++c) {
    if (metrics.horizontalAdvance(QChar(c)) != advance) return 0;
    all += QChar(c);
  }
  // Kerning or a ligature that changes widths would show here.
  if (std::abs(metrics.horizontalAdvance(all + all) - 2 * all.size() * advance) > AdvanceTolerance) return 0;
  return advance;
}

// The layout counts a glyph's overhang past its advance when it decides whether a character
// still fits; near that margin the retrace gives way to the layout itself.
qreal EdgeSlack(const QFont& font) {
  const QFontMetricsF metrics(font);
  qreal overhang = std::max<qreal>(0, -metrics.minRightBearing());
  for (char16_t c = 0x21; c <= 0x7E; ++c) overhang = std::max(overhang, -metrics.rightBearing(QChar(c)));
  return overhang + 1;
}

}  // namespace

TRowHeightMeasurer::TRowHeightMeasurer(const QFont& font)
    : FFont(font), FBaseRowHeight(WgTextHeight(QFontMetrics(font)) + 2 * CellTextMargin),
      FAsciiAdvance(CommonAsciiAdvance(font)), FEdgeSlack(EdgeSlack(font)), FCache(MaxCachedHeights) {
  FOneLine = LinesOfPlainAscii(1);
}

// A line that fits on one line needs no wrapping. For a fixed-pitch font and plain ASCII its
// width is the character count times the advance.
bool TRowHeightMeasurer::FitsOnOneLine(const QString& text, int boxWidth) const {
  // The length alone rules most lines out before their characters are looked at.
  if (FAsciiAdvance <= 0 || text.isEmpty() || text.size() * FAsciiAdvance + FEdgeSlack > boxWidth) return false;
  return IsPlainAsciiLine(text);
}

// The layout's wrap, retraced for plain ASCII in a fixed-pitch font: words end at blanks and at
// the layout's own break opportunities; a word that does not fit after something else starts
// the next line; blanks never push a word down but hang at the end of the line, and a run of
// blanks wider than the box ends the line by itself. nullopt when a decision lies too close to
// the box's edge to be sure of, so the caller lays the text out.
std::optional<int> TRowHeightMeasurer::CountPlainAsciiLines(const QString& text, int boxWidth) const {
  QString shown = text;
  shown.replace(u'\t', u' ');
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
  const qsizetype n = shown.size();
  int lines = 1;
  qsizetype lineChars = 0, blanks = 0, pos = 0;
  while (pos < n) {
    if (shown[pos] == u' ') {
      for (; pos < n && shown[pos] == u' '; ++pos) ++blanks;
      const qreal blanksWidth = blanks * FAsciiAdvance;
      if (std::abs(blanksWidth - boxWidth) <= AdvanceTolerance) return std::nullopt;
      if (blanksWidth > boxWidth) {
        if (pos < n) ++lines;
        lineChars = blanks = 0;
      }
      continue;
    }
    qsizetype end = pos + 1;
    for (; end < n && shown[end] != u' '; ++end) {
      breaks.setPosition(end);
      if (breaks.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) break;
    }
    const qsizetype word = end - pos;
    if (lineChars > 0) {
      const qreal width = (lineChars + blanks + word) * FAsciiAdvance;
      if (width + FEdgeSlack <= boxWidth) {
        lineChars += blanks + word;
        blanks = 0;
        pos = end;
        continue;
      }
      if (width <= boxWidth + AdvanceTolerance) return std::nullopt;
      ++lines;
      blanks = 0;
    }
    // The word starts a line; only the first line can begin with blanks.
    const std::optional<int> last = PlaceOnEmptyLine(blanks, word, boxWidth, lines);
    if (!last) return std::nullopt;
    lineChars = *last;
    blanks = 0;
    pos = end;
  }
  return lines;
}

// Places a word (after the blanks that begin the text) at the start of a line: whole when it fits, otherwise broken where the
// width ends, line after line. Counts the lines it adds; returns the characters of its last line.
std::optional<int> TRowHeightMeasurer::PlaceOnEmptyLine(qsizetype blanks, qsizetype word, int boxWidth,
                                                         int& lines) const {
  // As many characters as surely fit, and at least one: a line never stays empty.
  const qsizetype fit = std::max<qsizetype>(1, qsizetype(std::floor((boxWidth - FEdgeSlack) / FAsciiAdvance)));
  qsizetype rest = blanks + word;
  while (rest > fit && rest * FAsciiAdvance + FEdgeSlack > boxWidth) {
    if (rest * FAsciiAdvance <= boxWidth + AdvanceTolerance) return std::nullopt;
    if ((fit + 1) * FAsciiAdvance <= boxWidth + AdvanceTolerance || blanks >= fit) return std::nullopt;
    rest -= fit;
    ++lines;
  }
  return int(rest);
}

// So many lines of plain ASCII, laid out once: one short word per line.
TCellTextLines TRowHeightMeasurer::LinesOfPlainAscii(int lineCount) {
  if (const auto found = FLinesOfPlainAscii.constFind(lineCount); found != FLinesOfPlainAscii.cend())
    return found.value();
  QString words = QStringLiteral("x\u2028").repeated(lineCount);
  words.chop(1);
  const TCellTextLines lines = MeasureCellText(words, FFont, std::numeric_limits<int>::max() / 2);
  FLinesOfPlainAscii.insert(lineCount, lines);
  return lines;
}

TCellTextLines TRowHeightMeasurer::CellLines(const QString& text, int boxWidth) {
  if (text.isEmpty()) return {};
  if (FitsOnOneLine(text, boxWidth)) return FOneLine;
  const TCacheKey key{text, boxWidth};
  if (const TCellTextLines* cached = FCache.object(key)) return *cached;
  std::optional<int> count;
  if (FAsciiAdvance > 0 && IsPlainAsciiLine(text)) count = CountPlainAsciiLines(text, boxWidth);
  const TCellTextLines lines = count ? LinesOfPlainAscii(*count) : MeasureCellText(text, FFont, boxWidth);
  // The cache keeps a copy of its own: a side's line would keep the whole block it is part of
  // (see LoadTextFile) for as long as the cache remembers it.
  FCache.insert({QString(text.constData(), text.size()), boxWidth}, new TCellTextLines(lines));
  return lines;
}

int TRowHeightMeasurer::CellRowHeight(const QString& text, int boxWidth) {
  if (text.isEmpty()) return 0;
  return CellHeight(text, boxWidth) + 2 * CellTextMargin;
}

int TRowHeightMeasurer::RowHeight(const QString& leftText, const QString& rightText, int leftBoxWidth,
                                  int rightBoxWidth) {
  return std::max({FBaseRowHeight, CellRowHeight(leftText, leftBoxWidth), CellRowHeight(rightText, rightBoxWidth)});
}
