/*
 * Cuts lines into tokens, numbers the tokens so that equal texts become equal integers, and fills
 * a longest-common-subsequence table. The table stores only each cell's walk-back step, so two
 * rolling rows of counts are enough. MatchTokensLcs then walks back from the last cell to flag the
 * matched tokens. ComputeHighlightRanges turns this line's unmatched tokens into ranges, and
 * NormalizeHighlightRanges sorts and merges them.
 */
#include "view/highlightranges.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <vector>

bool IsWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' ||
         u >= 0x80;
}

// Each token is a longest run of one class: "ab, c" gives "ab" at 0 length 2, ", " at 2 length 2
// and "c" at 4 length 1. An empty line gives no tokens. Every code unit of 0x80 or more is a word
// character, so both halves of a surrogate pair land in the same token.
TWordTokens SplitWordTokens(QStringView line) {
  TWordTokens tokens;
  qsizetype p = 0;
  while (p < line.size()) {
    const bool word = IsWordChar(line[p]);
    qsizetype e = p + 1;
    while (e < line.size() && IsWordChar(line[e]) == word) ++e;
    tokens.Texts.append(line.mid(p, e - p).toString());
    tokens.Starts.append(qint32(p));
    tokens.Lengths.append(qint32(e - p));
    p = e;
  }
  return tokens;
}

namespace {

// Only a to z are folded; every other code unit must be identical.
QString FoldAsciiCase(const QString& s) {
  // Lowercase a to z become uppercase, so "Foo" and "FOO" get one key while letters outside ASCII
  // keep their case differences.
  QString folded = s;
  for (QChar& c : folded)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
  return folded;
}

// Equal tokens get equal ids, so the table compares integers instead of strings.
struct TTokenIds {
  QList<qint32> This;
  QList<qint32> Other;
};

// One hash serves both lists, so the same text gets the same id on either side, with ids handed
// out from 0 in order of first sight. This ["a","+","b"] and other ["a","-","b"] give [0,1,2] and
// [0,3,2].
TTokenIds NumberTokens(const QStringList& thisTokens, const QStringList& otherTokens, bool ignoreCase) {
  QHash<QString, qint32> ids;
  auto number = [&](const QStringList& tokens) {
    QList<qint32> result;
    result.reserve(tokens.size());
    for (const QString& t : tokens) {
      const QString key = ignoreCase ? FoldAsciiCase(t) : t;
      auto found = ids.find(key);
      if (found == ids.end()) found = ids.insert(key, qint32(ids.size()));
      result.append(found.value());
    }
    return result;
  };
  TTokenIds numbered;
  numbered.This = number(thisTokens);
  numbered.Other = number(otherTokens);
  return numbered;
}

// The walk-back's step at each cell, decided while the counts are filled in. Two rows of counts
// are enough for that, so the table itself holds one byte per cell.
enum TWalkStep : std::uint8_t { wsMatch, wsOther, wsThis };

// The steps table is nA by nB bytes, bounded by the cell cap checked before the call. The count
// rows are nB + 1 wide, and column 0 stays 0 for the empty prefix.
std::vector<std::uint8_t> FillWalkSteps(const QList<qint32>& a, const QList<qint32>& b) {
  const qsizetype nA = a.size(), nB = b.size();
  std::vector<std::uint8_t> steps(size_t(nA) * size_t(nB));
  std::vector<qint32> previous(size_t(nB) + 1, 0), current(size_t(nB) + 1, 0);
  for (qsizetype i = 1; i <= nA; ++i) {
    // After the swap, current holds an older row, so its column 0 is reset before the row is
    // filled again.
    current[0] = 0;
    std::uint8_t* row = steps.data() + size_t(i - 1) * size_t(nB);
    for (qsizetype j = 1; j <= nB; ++j) {
      // Equal ids extend the diagonal count. Otherwise the larger of the cell above and the cell
      // to the left is carried, and the choice is recorded for the walk-back.
      if (a[i - 1] == b[j - 1]) {
        current[j] = previous[j - 1] + 1;
        row[j - 1] = wsMatch;
      } else if (previous[j] < current[j - 1]) {
        current[j] = current[j - 1];
        row[j - 1] = wsOther;
      } else {
        current[j] = previous[j];
        row[j - 1] = wsThis;  // also on a tie: a token of this line is given up first
      }
    }
    std::swap(previous, current);
  }
  return steps;
}

}  // namespace

TTokenMatches MatchTokensLcs(const QStringList& thisTokens, const QStringList& otherTokens, bool ignoreCase) {
  const qsizetype nA = thisTokens.size(), nB = otherTokens.size();
  TTokenMatches matches;
  matches.ThisMatched.fill(false, nA);
  matches.OtherMatched.fill(false, nB);
  // With an empty side or too big a table every flag stays false, so every token of this line is
  // highlighted. For example, 2000 tokens on each side gives 2001 x 2001 = 4,004,001 cells, over
  // the cap.
  if (nA == 0 || nB == 0 || qint64(nA + 1) * qint64(nB + 1) > MaxHighlightTableCells) return matches;

  const TTokenIds ids = NumberTokens(thisTokens, otherTokens, ignoreCase);
  const std::vector<std::uint8_t> steps = FillWalkSteps(ids.This, ids.Other);
  // The walk starts at the last cell. A match flags both tokens and steps diagonally, wsOther
  // drops a token of the other line, and any other step drops one of this line. Once either index
  // reaches 0, the remaining tokens stay unmatched.
  qsizetype i = nA, j = nB;
  while (i > 0 && j > 0) {
    switch (steps[size_t(i - 1) * size_t(nB) + size_t(j - 1)]) {
      case wsMatch:
        matches.ThisMatched[--i] = true;
        matches.OtherMatched[--j] = true;
        break;
      case wsOther: --j; break;
      default: --i; break;
    }
  }
  return matches;
}

THighlightRanges ComputeHighlightRanges(QStringView thisLine, QStringView otherLine, bool ignoreCase) {
  const TWordTokens mine = SplitWordTokens(thisLine);
  const TWordTokens theirs = SplitWordTokens(otherLine);
  const TTokenMatches matches = MatchTokensLcs(mine.Texts, theirs.Texts, ignoreCase);
  THighlightRanges ranges;
  // Only this line's tokens are turned into ranges; the other side's ranges come from a call with
  // the two lines swapped.
  for (qsizetype k = 0; k < mine.Texts.size(); ++k)
    if (!matches.ThisMatched[k]) ranges.append({mine.Starts[k], mine.Lengths[k]});
  NormalizeHighlightRanges(ranges);
  return ranges;
}

// Example: [(5,2),(0,3),(3,1)] sorts to [(0,3),(3,1),(5,2)]. (3,1) starts where (0,3) ends, so
// they merge into (0,4), and (5,2) starts after 4 and stays separate, giving [(0,4),(5,2)].
void NormalizeHighlightRanges(THighlightRanges& ranges) {
  ranges.removeIf([](const THighlightRange& r) { return r.Len <= 0; });
  if (ranges.size() < 2) return;
  for (qsizetype k = 1; k < ranges.size(); ++k) {  // stable insertion sort by Start
    const THighlightRange moving = ranges[k];
    qsizetype m = k;
    for (; m > 0 && ranges[m - 1].Start > moving.Start; --m) ranges[m] = ranges[m - 1];
    ranges[m] = moving;
  }
  THighlightRanges merged;
  merged.append(ranges.first());
  for (qsizetype k = 1; k < ranges.size(); ++k) {
    THighlightRange& current = merged.last();
    const qint64 currentEnd = qint64(current.Start) + current.Len;
    if (ranges[k].Start <= currentEnd) {
      const qint64 end = std::max(currentEnd, qint64(ranges[k].Start) + ranges[k].Len);
      // The end is computed in 64 bits, and the merged length is clamped to the largest qint32 so
      // it cannot wrap.
      current.Len = qint32(std::min<qint64>(end - current.Start, std::numeric_limits<qint32>::max()));
    } else {
      merged.append(ranges[k]);
    }
  }
  ranges = merged;
}
