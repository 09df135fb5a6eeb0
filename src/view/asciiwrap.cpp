#include "view/asciiwrap.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// How far the estimated width of a run may be off the toolkit's own sum of advances.
constexpr qreal AdvanceTolerance = 0.5;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Between two letters or digits the layout never breaks.
bool IsLetterOrDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The kinds of plain ASCII characters, for the scan of long texts.
enum TCharKind : quint8 { ckOther, ckLetterOrDigit, ckBlank };

struct TCharKinds {
  std::array<quint8, 128> Kind{};
  TCharKinds() {
    for (char16_t c = 0; c < 128; ++c) Kind[c] = IsBlank(QChar(c)) ? ckBlank : IsLetterOrDigit(c) ? ckLetterOrDigit : ckOther;
  }
};

// The kind of a character of a plain ASCII text.
quint8 KindOf(QChar c) {
  static const TCharKinds kinds;
  return kinds.Kind[c.unicode() & 0x7F];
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
// still fits; near that margin the retrace asks the layout itself.
qreal EdgeSlack(const QFont& font) {
  const QFontMetricsF metrics(font);
  qreal overhang = std::max<qreal>(0, -metrics.minRightBearing());
  for (char16_t c = 0x21; c <= 0x7E; ++c) overhang = std::max(overhang, -metrics.rightBearing(QChar(c)));
  return overhang + 1;
}

// The length of the first line of the text laid out in the box.
qsizetype FirstLineLength(QStringView text, const QFont& font, int boxWidth) {
  QTextLayout layout;
  SetUpCellLayout(layout, text.toString(), font);
  LayOutCellLines(layout, boxWidth, 0.5);
  return layout.lineCount() > 0 ? layout.lineAt(0).textLength() : 0;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A run of characters between blanks, text[From, End), in the context that the break rules read:
// they keep a number whole, and a number may go on past blanks, before the run and after it. So
// the context of a run with a figure in it or next to it reaches from the last letter before it
// to the first letter after it, where no number goes on; another run is read alone.
using TRunWindow = TAsciiWrap::TRunWindow;

TRunWindow RunWindow(QStringView text, qsizetype from, qsizetype end) {
  const auto figure = [](QChar c) { return c >= u'0' && c <= u'9'; };
  qsizetype before = from;
  while (before > 0 && IsBlank(text[before - 1])) --before;
  qsizetype after = end;
  while (after < text.size() && IsBlank(text[after])) ++after;
  const QStringView run = text.mid(from, end - from);
  const bool nearFigure = std::any_of(run.begin(), run.end(), figure) || (before > 0 && figure(text[before - 1])) ||
                          (after < text.size() && figure(text[after]));
  if (!nearFigure) return {from, end, from, end};
  constexpr qsizetype kReach = 256;
  qsizetype first = from;
  while (first > 0 && from - first < kReach && !IsLetter(text[first].unicode())) --first;
  qsizetype last = end;
  while (last < text.size() && last - end < kReach && !IsLetter(text[last].unicode())) ++last;
  return {first, std::min(last + 1, text.size()), from, end};
}

// A character of the context for the break rules, which see only its class: a tab is shown as a
// blank, and all figures, and all letters, are alike to them.
char16_t Shown(QChar c) {
  const char16_t u = c.unicode();
  if (u == u'\t') return u' ';
  if (u >= u'0' && u <= u'9') return u'0';
  if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return u'a';
  return u;
}

quint64 HashOf(QStringView text, const TRunWindow& run) {
  quint64 hash = 14695981039346656037ULL;
  for (qsizetype p = run.First; p < run.Last; ++p) hash = (hash ^ Shown(text[p])) * 1099511628211ULL;
  hash = (hash ^ quint64(run.From - run.First)) * 1099511628211ULL;
  return (hash ^ quint64(run.End - run.First)) * 1099511628211ULL;
}

// Where the layout may break inside the run: offsets from its start.
std::vector<qsizetype> BreaksInside(const QString& shown, qsizetype from, qsizetype end) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, shown);
  std::vector<qsizetype> breaks;
  for (qsizetype p = from + 1; p < end; ++p) {
    finder.setPosition(p);
    if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) breaks.push_back(p - from);
  }
  return breaks;
}

}  // namespace

bool IsPlainAsciiLine(QStringView text) {
  // Without an early exit the loop runs on whole vectors of characters.
  const auto* units = reinterpret_cast<const quint16*>(text.utf16());
  unsigned other = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    other |= unsigned(quint16(units[i] - 0x20) > 0x5E) & unsigned(units[i] != u'\t');
  return other == 0;
}

TAsciiWrap::TAsciiWrap(const QFont& font)
    : FFont(font), FAdvance(CommonAsciiAdvance(font)), FEdgeSlack(EdgeSlack(font)) {
  QTextLayout layout;
  SetUpCellLayout(layout, QStringLiteral("x"), font);
  LayOutCellLines(layout, 1000);
  const QTextLine line = layout.lineAt(0);
  FLineHeight = line.ascent() + line.descent();
  FLeading = QFontMetricsF(layout.font()).leading();
}

// The length alone rules most lines out before their characters are looked at.
bool TAsciiWrap::FitsOnOneLine(QStringView text, int boxWidth) const {
  return Applies() && !text.isEmpty() && text.size() * FAdvance + FEdgeSlack <= boxWidth;
}

// Lines start on whole pixels, each after the font's leading (LayOutCellLines).
TCellTextLines TAsciiWrap::Lines(int count, std::vector<int>* tops) const {
  qreal height = 0;
  for (int i = 0; i < count; ++i) {
    height = std::ceil(height + FLeading);
    if (tops) tops->push_back(int(height));
    height += FLineHeight;
  }
  return {count, int(std::ceil(height))};
}

// `count` characters from the line's start, the last one ending a word after others on the line,
// fit in the box.
bool TAsciiWrap::Fits(QStringView text, qsizetype lineStart, qsizetype count, int boxWidth) {
  const qreal width = count * FAdvance;
  if (width + FEdgeSlack <= boxWidth) return true;
  if (width > boxWidth + AdvanceTolerance) return false;
  return SettledFits(text, lineStart, count, boxWidth);
}

// Near the edge the layout decides from the line's width and its last glyph: the first line that
// ends this way is laid out, and its answer kept for the others.
bool TAsciiWrap::SettledFits(QStringView text, qsizetype lineStart, qsizetype count, int boxWidth) {
  const char16_t last = text[lineStart + count - 1].unicode();
  const bool keyed = boxWidth >= 0 && boxWidth < (1 << 26) && count < (1 << 28);
  const quint64 key = quint64(last & 0x7F) | quint64(count) << 7 | quint64(boxWidth) << 35;
  if (keyed)
    if (const auto found = FSettled.constFind(key); found != FSettled.cend()) return *found;
  const bool fits = FirstLineLength(text.mid(lineStart, count), FFont, boxWidth) == count;
  if (keyed) FSettled.insert(key, fits);
  return fits;
}

// The end of the word at pos: the next blank or the next break opportunity inside the run of
// characters between blanks. A run of letters and digits has none; the others are looked up, each
// once for all its repeats in the same context.
qsizetype TAsciiWrap::WordEnd(QStringView text, qsizetype pos) {
  if (pos < FRunStart || pos >= FRunEnd) {
    qsizetype end = pos;
    quint8 kinds = 0;
    for (quint8 kind; end < text.size() && (kind = KindOf(text[end])) != ckBlank; ++end) kinds |= kind ^ ckLetterOrDigit;
    const bool plain = kinds == 0;
    FRunStart = pos;
    FRunEnd = end;
    FRunBreaks = &FNoBreaks;
    FNextBreak = 0;
    if (!plain && end - pos > 1) FRunBreaks = &BreaksOfRun(text, RunWindow(text, pos, end));
  }
  const std::vector<qsizetype>& breaks = *FRunBreaks;
  while (FNextBreak < breaks.size() && FRunStart + breaks[FNextBreak] <= pos) ++FNextBreak;
  return FNextBreak < breaks.size() ? FRunStart + breaks[FNextBreak] : FRunEnd;
}

const std::vector<qsizetype>& TAsciiWrap::BreaksOfRun(QStringView text, const TRunWindow& run) {
  const QStringView context = text.mid(run.First, run.Last - run.First);
  const qsizetype from = run.From - run.First;
  const qsizetype end = run.End - run.First;
  const auto shown = [&] {
    QString classes(context.size(), Qt::Uninitialized);
    std::transform(context.begin(), context.end(), classes.begin(), [](QChar c) { return QChar(Shown(c)); });
    return classes;
  };
  constexpr qsizetype kKeptRun = 1000;
  if (context.size() > kKeptRun) {
    FLongRunBreaks = BreaksInside(shown(), from, end);
    return FLongRunBreaks;
  }
  if (FKeptRuns.size() > 100'000) FKeptRuns.clear();  // bounded, for a text of many different runs
  TKeptRun& kept = FKeptRuns[HashOf(text, run)];
  const auto same = [&] {
    if (kept.Shown.size() != context.size() || kept.From != from || kept.End != end) return false;
    for (qsizetype p = 0; p < context.size(); ++p)
      if (kept.Shown[p] != Shown(context[p])) return false;
    return true;
  };
  if (!same()) kept = {shown(), from, end, BreaksInside(shown(), from, end)};
  return kept.Breaks;
}

// The start of the last word after a blank in text(from, to], or `from` when there is none.
qsizetype TAsciiWrap::LastWordStart(QStringView text, qsizetype from, qsizetype to) {
  for (qsizetype q = std::min(to, text.size() - 1); q > from; --q)
    if (!IsBlank(text[q]) && IsBlank(text[q - 1])) return q;
  return from;
}

std::optional<int> TAsciiWrap::CountLines(QStringView text, int boxWidth, std::vector<qsizetype>* starts) {
  FRunStart = FRunEnd = 0;
  const qsizetype n = text.size();
  int lines = 1;
  qsizetype lineStart = 0, lineChars = 0, blanks = 0, pos = 0;
  if (starts) starts->push_back(0);
  const auto newLine = [&](qsizetype start) {
    ++lines;
    lineStart = start;
    if (starts) starts->push_back(start);
  };
  // The characters that surely fit on a line.
  const qsizetype sure = std::max<qsizetype>(0, qsizetype(std::floor((boxWidth - FEdgeSlack) / FAdvance)));
  while (pos < n) {
    if (lineChars > 0 && blanks == 0) {
      // Right after a word: the words that surely fit after it are skipped, up to the last word
      // that starts within the sure room.
      const qsizetype next = LastWordStart(text, pos, lineStart + sure);
      if (next > pos) {
        qsizetype blankStart = next;
        while (IsBlank(text[blankStart - 1])) --blankStart;
        lineChars = blankStart - lineStart;
        blanks = next - blankStart;
        pos = next;
      }
    }
    if (IsBlank(text[pos])) {
      for (; pos < n && IsBlank(text[pos]); ++pos) ++blanks;
      const qreal blanksWidth = blanks * FAdvance;
      if (std::abs(blanksWidth - boxWidth) <= AdvanceTolerance) return std::nullopt;
      if (blanksWidth > boxWidth) {
        if (pos < n) newLine(pos);
        lineChars = blanks = 0;
      }
      continue;
    }
    const qsizetype end = WordEnd(text, pos);
    const qsizetype word = end - pos;
    if (lineChars > 0) {
      if (Fits(text, lineStart, lineChars + blanks + word, boxWidth)) {
        lineChars += blanks + word;
        blanks = 0;
        pos = end;
        continue;
      }
      newLine(pos);
      blanks = 0;
    }
    // The word starts a line; only the first line can begin with blanks.
    const std::optional<qsizetype> last = PlaceOnEmptyLine(lineStart, blanks, word, boxWidth, newLine);
    if (!last) return std::nullopt;
    lineChars = *last;
    blanks = 0;
    pos = end;
  }
  return lines;
}

// Places a word (after the blanks that begin the text) at the start of a line: whole when it
// fits, otherwise broken where the width ends, line after line. Returns the characters of its
// last line; nullopt when that is too close to the box's edge to tell.
std::optional<qsizetype> TAsciiWrap::PlaceOnEmptyLine(qsizetype lineStart, qsizetype blanks, qsizetype word,
                                                      int boxWidth, const std::function<void(qsizetype)>& newLine) const {
  // As many characters as surely fit, and at least one: a line never stays empty.
  const qsizetype fit = std::max<qsizetype>(1, qsizetype(std::floor((boxWidth - FEdgeSlack) / FAdvance)));
  qsizetype rest = blanks + word;
  while (rest > fit && rest * FAdvance + FEdgeSlack > boxWidth) {
    if (rest * FAdvance <= boxWidth + AdvanceTolerance) return std::nullopt;
    if ((fit + 1) * FAdvance <= boxWidth + AdvanceTolerance || blanks >= fit) return std::nullopt;
    rest -= fit;
    lineStart += fit;
    newLine(lineStart);
  }
  return rest;
}
