#pragma once
// A side's text: its lines and the line break each one ended with in its file. A side written
// back gives its file's bytes wherever nobody changed a line: a line that replaces another takes
// the break of the line it replaces, an inserted line the side's most common break, and the side
// keeps ending with a line break or without one as its file did.

#include "text/linebreaks.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class TSideText {
public:
  TSideText() = default;
  // Every line ends with the style's break; the last one with none when the style has no final
  // break (an empty last line keeps its break: without it, the line would be lost on reading).
  // Without lines, the style's break is the one that lines added later take.
  TSideText(QStringList lines, const TLineBreakStyle& style);
  // The lines of a text and the break after each one, as a loader found them: one TLineBreak per
  // line, lbNone only for the last line.
  TSideText(QStringList lines, QByteArray breaks);

  const QStringList& Lines() const { return FLines; }
  qsizetype size() const { return FLines.size(); }
  bool isEmpty() const { return FLines.isEmpty(); }
  TLineBreak BreakOf(qsizetype line) const { return TLineBreak(FBreaks[line]); }
  // The kind of the first break, whether the text ends with a break, whether kinds are mixed.
  const TLineBreakStyle& Style() const { return FStyle; }
  // The kind most lines end with (of kinds as common, the one that comes first); LF for a side
  // without any break.
  TLineBreak CommonBreak() const { return FCommon; }

  // Replaces the text of a line; its break stays.
  void SetLine(qsizetype line, const QString& text);
  // Replaces the count lines from start with the new lines, in order.
  void Replace(qsizetype start, qsizetype count, const QStringList& lines);
  // The lines in place of the side's: line i takes the break of the side's line breakFrom[i], or
  // the common break where that is -1.
  void Assign(const QStringList& lines, const QList<qsizetype>& breakFrom);

  friend bool operator==(const TSideText& a, const TSideText& b) {
    return a.FLines == b.FLines && a.FBreaks == b.FBreaks;
  }

private:
  bool EndsWithoutBreak() const { return !FBreaks.isEmpty() && FBreaks.back() == char(lbNone); }
  void KeepEnd(bool endedWithoutBreak);
  void KeepLinesApart(qsizetype first, qsizetype last);
  void Summarize();

  QStringList FLines;
  QByteArray FBreaks;  // one TLineBreak per line
  TLineBreakStyle FStyle;
  TLineBreak FCommon = lbLF;
};
