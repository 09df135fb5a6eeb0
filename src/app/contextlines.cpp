/*
 * Folds the context-line options into one count and reads a count argument. Both cap a run of
 * digits at the largest int rather than overflow.
 */
#include "app/contextlines.h"

#include <algorithm>
#include <limits>

namespace {
constexpr qint64 kMaxLines = std::numeric_limits<int>::max();
}  // namespace

void TContextLines::Unified() {
  FAsked = std::max(FAsked, 3);
  FInDigits = false;
}

void TContextLines::AtLeast(int lines) {
  FAsked = std::max(FAsked, lines);
  FExplicit = true;
  FInDigits = false;
}

void TContextLines::Digit(int digit) {
  // A digit after any other option starts a new number, while digits in a row build one: -1 -2
  // gives 12.
  FDigits = FInDigits ? int(std::min(qint64(FDigits) * 10 + digit, kMaxLines)) : digit;
  FInDigits = true;
}

int TContextLines::Lines() const {
  int lines = FAsked;
  // -u then -2 gives 2, because a -N below the asked number replaces it only when no -U or
  // --unified was given. -U5 -2 keeps 5.
  if (FDigits >= 0 && (lines < FDigits || (FDigits < lines && !FExplicit))) lines = FDigits;
  return lines < 0 ? 3 : lines;
}

std::optional<int> ParseContextLength(const QString& text) {
  qsizetype at = 0;
  while (at < text.size() && text[at].isSpace()) ++at;
  const bool negative = at < text.size() && text[at] == u'-';
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) ++at;
  if (at == text.size()) return std::nullopt;
  qint64 value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
    value = std::min(value * 10 + (text[at].unicode() - u'0'), kMaxLines);
  }
  // "-0" passes as 0, and "-5" is refused.
  if (negative && value > 0) return std::nullopt;
  return int(value);
}
