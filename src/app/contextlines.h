#pragma once
// The lines of context of a unified patch, counted from the options as GNU diff counts them:
// -U N and --unified[=N] ask for at least N lines (the most asked for wins; N is 3 when not
// given), -u for at least 3, and -N (also inside a group, as in -u5) for N lines, which take the
// place of -u's 3 but not of a larger number asked for with -U. Digits in a row make one number,
// also across words: -1 -2 asks for 12.

#include <QString>

#include <optional>

class TContextLines {
public:
  // -u
  void Unified();
  // -U N, --unified=N; --unified alone asks for 3.
  void AtLeast(int lines);
  // One digit of -N.
  void Digit(int digit);
  // Any other option ends a run of digits.
  void OtherOption() { FInDigits = false; }

  // 3 when nothing was asked for.
  int Lines() const;

private:
  int FAsked = -1;
  bool FExplicit = false;
  int FDigits = -1;
  bool FInDigits = false;
};

// A number of lines as GNU diff reads it: blanks and a sign may come before the decimal digits,
// and a number too large to hold counts as the largest. None for anything else, a negative
// number included.
std::optional<int> ParseContextLength(const QString& text);
