#include "text/sidetext.h"

#include <algorithm>
#include <array>

TSideText::TSideText(QStringList lines, const TLineBreakStyle& style)
    : FLines(std::move(lines)), FBreaks(FLines.size(), char(style.Break)) {
  if (!style.FinalBreak && !FLines.isEmpty() && !FLines.back().isEmpty()) FBreaks.back() = char(lbNone);
  Summarize();
  if (FLines.isEmpty()) FStyle.Break = FCommon = style.Break;
}

TSideText::TSideText(QStringList lines, QByteArray breaks) : FLines(std::move(lines)), FBreaks(std::move(breaks)) {
  Summarize();
}

void TSideText::SetLine(qsizetype line, const QString& text) {
  FLines[line] = text;
  if (!text.isEmpty()) return;
  KeepEnd(EndsWithoutBreak());
  KeepLinesApart(line - 1, line + 1);
  Summarize();
}

void TSideText::Replace(qsizetype start, qsizetype count, const QStringList& lines) {
  const bool endedWithoutBreak = EndsWithoutBreak();
  if (lines.size() == count) {
    for (qsizetype j = 0; j < count; ++j) FLines[start + j] = lines[j];
    KeepEnd(endedWithoutBreak);
    KeepLinesApart(start - 1, start + count);
    Summarize();
    return;
  }
  // Rebuilt in one pass: inserting line by line into a long side would be quadratic.
  const qsizetype kept = std::min(count, lines.size());
  QStringList result;
  result.reserve(FLines.size() - count + lines.size());
  result << FLines.mid(0, start) << lines << FLines.mid(start + count);
  QByteArray breaks;
  breaks.reserve(result.size());
  breaks.append(FBreaks.sliced(0, start + kept));
  breaks.append(lines.size() - kept, char(FCommon));
  breaks.append(FBreaks.sliced(start + count));
  FLines = std::move(result);
  FBreaks = std::move(breaks);
  KeepEnd(endedWithoutBreak);
  KeepLinesApart(start - 1, start + lines.size());
  Summarize();
}

void TSideText::Assign(const QStringList& lines, const QList<qsizetype>& breakFrom) {
  const bool endedWithoutBreak = EndsWithoutBreak();
  QByteArray breaks(lines.size(), char(FCommon));
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (breakFrom[i] >= 0) breaks[i] = FBreaks[breakFrom[i]];
  FLines = lines;
  FBreaks = std::move(breaks);
  KeepEnd(endedWithoutBreak);
  KeepLinesApart(0, FLines.size());
  Summarize();
}

// Only the last line goes without a break, and only where the side's text ended without one
// before; an empty last line needs its break to be read back as a line.
void TSideText::KeepEnd(bool endedWithoutBreak) {
  if (FBreaks.isEmpty()) return;
  const qsizetype open = FBreaks.indexOf(char(lbNone));
  if (open >= 0 && open + 1 < FBreaks.size()) FBreaks[open] = char(FCommon);
  const bool withoutBreak = endedWithoutBreak && !FLines.back().isEmpty();
  if (withoutBreak) FBreaks.back() = char(lbNone);
  else if (FBreaks.back() == char(lbNone)) FBreaks.back() = char(FCommon);
}

// A lone CR followed by an empty line's LF would read back as one CR LF, and the empty line would
// be lost: such an empty line ends with a CR too. Looks at the lines first..last.
void TSideText::KeepLinesApart(qsizetype first, qsizetype last) {
  for (qsizetype i = std::max<qsizetype>(first, 0); i <= last && i + 1 < FLines.size(); ++i)
    if (FBreaks[i] == char(lbCR) && FLines[i + 1].isEmpty() && FBreaks[i + 1] == char(lbLF)) FBreaks[i + 1] = char(lbCR);
}

void TSideText::Summarize() {
  std::array<qsizetype, 4> counts{};
  std::array<qsizetype, 4> first{};
  first.fill(FBreaks.size());
  for (qsizetype i = 0; i < FBreaks.size(); ++i) {
    const auto kind = uchar(FBreaks[i]);
    if (counts[kind]++ == 0) first[kind] = i;
  }
  FStyle = TLineBreakStyle();
  FStyle.FinalBreak = !EndsWithoutBreak();
  // Every line but the last ends with a break: the first line's is the text's first one.
  if (!FBreaks.isEmpty() && FBreaks.front() != char(lbNone)) FStyle.Break = TLineBreak(FBreaks.front());
  // The most common kind; of kinds as common, the one that comes first.
  FCommon = lbLF;
  int kinds = 0;
  for (TLineBreak kind : {lbCRLF, lbLF, lbCR}) {
    if (counts[kind] == 0) continue;
    ++kinds;
    if (counts[kind] > counts[FCommon] || (counts[kind] == counts[FCommon] && first[kind] < first[FCommon]))
      FCommon = kind;
  }
  FStyle.Mixed = kinds > 1;
}
