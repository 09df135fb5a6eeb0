#include "text/sidetext.h"

#include <array>

TSideText::TSideText(QStringList lines, const TLineBreakStyle& style)
    : FLines(std::move(lines)), FBreaks(FLines.size(), char(style.Break)) {
  if (!style.FinalBreak && !FLines.isEmpty() && !FLines.back().isEmpty()) FBreaks.back() = char(lbNone);
  Summarize();
}

TSideText::TSideText(QStringList lines, QByteArray breaks) : FLines(std::move(lines)), FBreaks(std::move(breaks)) {
  Summarize();
}

void TSideText::SetLine(qsizetype line, const QString& text) {
  FLines[line] = text;
  if (line + 1 == FLines.size() && text.isEmpty() && EndsWithoutBreak()) {
    KeepEnd(true);
    Summarize();
  }
}

void TSideText::Replace(qsizetype start, qsizetype count, const QStringList& lines) {
  const bool endedWithoutBreak = EndsWithoutBreak();
  if (lines.size() == count) {
    for (qsizetype j = 0; j < count; ++j) FLines[start + j] = lines[j];
    if (start + count == FLines.size() && endedWithoutBreak && FLines.back().isEmpty()) {
      KeepEnd(true);
      Summarize();
    }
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

void TSideText::Summarize() {
  std::array<qsizetype, 4> counts{};
  for (const char lineBreak : std::as_const(FBreaks)) ++counts[uchar(lineBreak)];
  FStyle = TLineBreakStyle();
  FStyle.FinalBreak = !EndsWithoutBreak();
  // Every line but the last ends with a break: the first line's is the text's first one.
  if (!FBreaks.isEmpty() && FBreaks.front() != char(lbNone)) FStyle.Break = TLineBreak(FBreaks.front());
  FCommon = FStyle.Break;  // a tie goes to the first kind
  int kinds = 0;
  for (TLineBreak kind : {lbCRLF, lbLF, lbCR}) {
    if (counts[kind] == 0) continue;
    ++kinds;
    if (counts[kind] > counts[FCommon]) FCommon = kind;
  }
  FStyle.Mixed = kinds > 1;
}
