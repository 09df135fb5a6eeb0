#pragma once
// Line breaks: the kind that ends each line, and the style of a whole file (the kind of its first
// line break, whether its text ends with one, whether it mixes kinds), which tells a side's
// format at a glance.

#include "common/textlines.h"

#include <QStringView>

// lbNone ends the last line of a text that does not end with a line break.
enum TLineBreak : quint8 { lbCRLF, lbLF, lbCR, lbNone };

struct TLineBreakStyle {
  TLineBreak Break = lbLF;
  // The text ends with a line break. A file without any text counts as ending with one, so lines
  // that are added to it later are written with their usual terminators.
  bool FinalBreak = true;
  // Some line break of the text is of another kind than the first one.
  bool Mixed = false;
  friend bool operator==(const TLineBreakStyle&, const TLineBreakStyle&) = default;
};

// Every line break of the text is a CR LF.
template <class Char>
bool OnlyCrLfBreaks(const Char* begin, const Char* end) {
  qsizetype pairs = 0;
  for (const Char* cr = textlines::Find(begin, end, Char('\r')); cr != end; cr = textlines::Find(cr + 1, end, Char('\r'))) {
    if (cr + 1 == end || cr[1] != Char('\n')) return false;
    ++pairs;
  }
  // Every CR starts a CR LF: no LF stands alone when there are as many LFs as CRs.
  qsizetype lfs = 0;
  for (const Char* lf = textlines::Find(begin, end, Char('\n')); lf != end; lf = textlines::Find(lf + 1, end, Char('\n'))) ++lfs;
  return lfs == pairs;
}

// The style of a text (bytes or UTF-16 code units): its first break decides; LF when it has none.
template <class Char>
TLineBreakStyle DetectLineBreakStyle(const Char* begin, const Char* end) {
  TLineBreakStyle style;
  if (begin == end) return style;
  const Char last = end[-1];
  style.FinalBreak = last == Char('\n') || last == Char('\r');
  const Char* lf = textlines::Find(begin, end, Char('\n'));
  const Char* cr = textlines::Find(begin, lf, Char('\r'));
  if (cr != lf) style.Break = cr + 1 != end && cr[1] == Char('\n') ? lbCRLF : lbCR;
  switch (style.Break) {
    case lbLF: style.Mixed = textlines::Find(lf, end, Char('\r')) != end; break;
    case lbCR: style.Mixed = lf != end; break;
    case lbCRLF: style.Mixed = !OnlyCrLfBreaks(cr, end); break;
    case lbNone: break;
  }
  return style;
}

inline TLineBreakStyle DetectLineBreakStyle(QStringView text) {
  return DetectLineBreakStyle(text.utf16(), text.utf16() + text.size());
}

// The characters of a line break.
inline QStringView LineBreakText(TLineBreak lineBreak) {
  switch (lineBreak) {
    case lbCRLF: return u"\r\n";
    case lbCR: return u"\r";
    case lbNone: return u"";
    default: return u"\n";
  }
}

// The break that ends a line at lineEnd, the text ending at end.
template <class Char>
TLineBreak BreakAt(const Char* lineEnd, const Char* end) {
  if (lineEnd == end) return lbNone;
  if (*lineEnd == Char('\n')) return lbLF;
  return lineEnd + 1 != end && lineEnd[1] == Char('\n') ? lbCRLF : lbCR;
}
