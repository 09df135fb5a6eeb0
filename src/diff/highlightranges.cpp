#include "diff/highlightranges.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

bool IsWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' ||
         u >= 0x80;
}

namespace {

// One token of a line: where it is, and a hash of its text that lets most unequal tokens be told
// apart without comparing their texts.
struct TToken {
  qint32 Start = 0;
  qint32 Length = 0;
  quint64 Hash = 0;
};

// The tokens of line[begin, end), which must start and end at token boundaries.
std::vector<TToken> Tokens(QStringView line, qsizetype begin, qsizetype end) {
  std::vector<TToken> tokens;
  for (qsizetype p = begin; p < end;) {
    const bool word = IsWordChar(line[p]);
    quint64 hash = 14695981039346656037ULL;
    qsizetype e = p;
    for (; e < end && IsWordChar(line[e]) == word; ++e) hash = (hash ^ line[e].unicode()) * 1099511628211ULL;
    tokens.push_back({qint32(p), qint32(e - p), hash});
    p = e;
  }
  return tokens;
}

// Only a to z are folded; every other code unit must be identical.
QString FoldAsciiCase(QStringView s) {
  QString folded = s.toString();
  for (QChar& c : folded)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
  return folded;
}

// The two token lists of a matching, and their texts.
struct TTokenPair {
  QStringView TextA;
  QStringView TextB;
  const std::vector<TToken>& A;
  const std::vector<TToken>& B;

  bool Equal(qsizetype i, qsizetype j) const {
    const TToken& a = A[size_t(i)];
    const TToken& b = B[size_t(j)];
    return a.Hash == b.Hash && a.Length == b.Length &&
           std::memcmp(TextA.data() + a.Start, TextB.data() + b.Start, size_t(a.Length) * sizeof(QChar)) == 0;
  }
};

// The matching that the walk back over a full table of common-subsequence lengths gives, found
// without the table. The walk, from the end of both lists, takes a pair of equal tokens whenever
// it meets one, and otherwise gives up a token of this list (A) unless that loses a match, in
// which case it gives up one of the other (B). Both choices are decided by d(i, j), the least
// number of tokens to give up to match A[0, i) with B[0, j): giving up A[i-1] at (i, j) keeps the
// best matching exactly when d(i-1, j) = d(i, j) - 1.
//
// d is read from the furthest-reaching paths of the greedy edit-distance search: V_c[k] is the
// largest i on the diagonal k = i - j with d(i, j) <= c (d grows along a diagonal), so
// d(i, j) <= c exactly when V_c[i - j] >= i. The walk needs V_c for the levels it passes, which
// are computed again, half a stretch of levels at a time, instead of being kept: the space stays
// a few rows of diagonals.
class TWalkBackMatcher {
public:
  TWalkBackMatcher(const TTokenPair& tokens, std::vector<char>& matchedA, std::vector<char>& matchedB)
      : FTokens(tokens), FN(qsizetype(tokens.A.size())), FM(qsizetype(tokens.B.size())), FMatchedA(matchedA),
        FMatchedB(matchedB) {}

  // False, marking nothing, when the work passes MaxHighlightMatchSteps.
  bool Match() {
    TLevel level = FirstLevel();
    while (Reached(level) < 0) {
      if (FSteps > MaxHighlightMatchSteps) return false;
      level = NextLevel(level);
    }
    const TLevel first = FirstLevel();
    TPoint end{FN, FM, level.C};
    Walk(end, first);
    return true;
  }

private:
  // The furthest-reaching points of one level c: X[k + C] for the diagonals k in [-C, C], -1
  // where no point of the diagonal has d <= c.
  struct TLevel {
    qsizetype C = 0;
    std::vector<qint32> X;
    qsizetype At(qsizetype k) const { return k < -C || k > C ? -1 : X[size_t(k + C)]; }
  };

  // A point of the walk and its d.
  struct TPoint {
    qsizetype I = 0;
    qsizetype J = 0;
    qsizetype C = 0;
  };

  qsizetype Slide(qsizetype x, qsizetype k) {
    for (qsizetype y = x - k; x < FN && y < FM && FTokens.Equal(x, y); ++x, ++y) ++FSteps;
    return x;
  }

  TLevel FirstLevel() {
    TLevel level;
    level.X = {qint32(Slide(0, 0))};
    return level;
  }

  TLevel NextLevel(const TLevel& previous) {
    TLevel level;
    level.C = previous.C + 1;
    level.X.assign(size_t(2 * level.C + 1), -1);
    for (qsizetype k = -level.C; k <= level.C; ++k) {
      ++FSteps;
      qsizetype x = previous.At(k);  // a point of a lower level stays reachable
      if ((k + level.C) % 2 == 0 && k >= -FM && k <= FN) {
        const qsizetype down = previous.At(k + 1);   // B[j] given up: j + 1
        const qsizetype right = previous.At(k - 1);  // A[i] given up: i + 1
        if (down >= 0 && down - k <= FM) x = std::max(x, down);
        if (right >= 0 && right + 1 <= FN) x = std::max(x, right + 1);
        if (x >= 0) x = Slide(x, k);
      }
      level.X[size_t(k + level.C)] = qint32(x);
    }
    return level;
  }

  TLevel LevelFrom(TLevel level, qsizetype c) {
    while (level.C < c) level = NextLevel(level);
    return level;
  }

  // The first level whose furthest point on the last diagonal is the end of both lists; -1 when
  // the level is not there yet.
  qsizetype Reached(const TLevel& level) const { return level.At(FN - FM) == FN ? level.C : -1; }

  // Walks back from the point until its d is low.C (or a list is used up), with the levels from
  // low on. Levels are kept for a short stretch; a long one is halved and its upper half walked
  // first.
  void Walk(TPoint& point, const TLevel& low) {
    const qsizetype stretch = point.C - low.C;
    if (stretch * (2 * point.C + 1) <= kKeptCells || stretch <= 2) {
      std::vector<TLevel> levels{low};
      while (levels.back().C + 1 < point.C) levels.push_back(NextLevel(levels.back()));
      WalkWith(point, levels);
      return;
    }
    const TLevel middle = LevelFrom(low, low.C + stretch / 2);
    Walk(point, middle);
    if (point.I > 0 && point.J > 0) Walk(point, low);
  }

  // levels holds V_c for c from low.C to point.C - 1, in order.
  void WalkWith(TPoint& point, const std::vector<TLevel>& levels) {
    const qsizetype low = levels.front().C;
    while (point.I > 0 && point.J > 0) {
      if (FTokens.Equal(point.I - 1, point.J - 1)) {
        FMatchedA[size_t(--point.I)] = 1;
        FMatchedB[size_t(--point.J)] = 1;
        continue;
      }
      if (point.C == low) return;
      const TLevel& below = levels[size_t(point.C - 1 - low)];
      if (below.At(point.I - 1 - point.J) >= point.I - 1) --point.I;
      else --point.J;
      --point.C;
    }
  }

  // Levels kept at once while walking: 8 MB of them.
  static constexpr qsizetype kKeptCells = 1 << 21;

  const TTokenPair& FTokens;
  const qsizetype FN;
  const qsizetype FM;
  std::vector<char>& FMatchedA;
  std::vector<char>& FMatchedB;
  qint64 FSteps = 0;
};

// Matches the two lists; nullopt when the work passed the bound.
std::optional<std::pair<std::vector<char>, std::vector<char>>> MatchTokenLists(const TTokenPair& tokens) {
  std::vector<char> a(tokens.A.size(), 0), b(tokens.B.size(), 0);
  if (!tokens.A.empty() && !tokens.B.empty() && !TWalkBackMatcher(tokens, a, b).Match()) return std::nullopt;
  return std::pair{std::move(a), std::move(b)};
}

bool IsTokenBoundary(QStringView s, qsizetype p) {
  return p == 0 || p == s.size() || IsWordChar(s[p - 1]) != IsWordChar(s[p]);
}

// The lengths of the stretches at the start and at the end that both lines share token for token.
std::pair<qsizetype, qsizetype> CommonEnds(QStringView a, QStringView b) {
  const qsizetype shorter = std::min(a.size(), b.size());
  qsizetype prefix = std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin();
  // Back to the start of the token that differs: below it the two lines have the same tokens.
  while (prefix > 0 && !(IsTokenBoundary(a, prefix) && IsTokenBoundary(b, prefix))) --prefix;
  const qsizetype room = shorter - prefix;
  qsizetype suffix = std::mismatch(a.rbegin(), a.rbegin() + room, b.rbegin()).first - a.rbegin();
  while (suffix > 0 && !(IsTokenBoundary(a, a.size() - suffix) && IsTokenBoundary(b, b.size() - suffix))) --suffix;
  return {prefix, suffix};
}

}  // namespace

TWordTokens SplitWordTokens(QStringView line) {
  TWordTokens tokens;
  for (const TToken& token : Tokens(line, 0, line.size())) {
    tokens.Texts.append(line.mid(token.Start, token.Length).toString());
    tokens.Starts.append(token.Start);
    tokens.Lengths.append(token.Length);
  }
  return tokens;
}

TTokenMatches MatchTokensLcs(const QStringList& thisTokens, const QStringList& otherTokens, bool ignoreCase) {
  // The tokens laid end to end, as two lines.
  const auto line = [ignoreCase](const QStringList& texts, std::vector<TToken>& tokens) {
    QString joined;
    for (const QString& text : texts) {
      quint64 hash = 14695981039346656037ULL;
      for (QChar c : ignoreCase ? FoldAsciiCase(text) : text) hash = (hash ^ c.unicode()) * 1099511628211ULL;
      tokens.push_back({qint32(joined.size()), qint32(text.size()), hash});
      joined += text;
    }
    return ignoreCase ? FoldAsciiCase(joined) : joined;
  };
  std::vector<TToken> a, b;
  const QString textA = line(thisTokens, a);
  const QString textB = line(otherTokens, b);
  TTokenMatches matches;
  const auto matched = MatchTokenLists({textA, textB, a, b});
  matches.Complete = matched.has_value();
  matches.ThisMatched.fill(false, thisTokens.size());
  matches.OtherMatched.fill(false, otherTokens.size());
  if (!matched) return matches;
  for (size_t i = 0; i < a.size(); ++i) matches.ThisMatched[qsizetype(i)] = matched->first[i];
  for (size_t j = 0; j < b.size(); ++j) matches.OtherMatched[qsizetype(j)] = matched->second[j];
  return matches;
}

THighlightRanges ComputeHighlightRanges(QStringView thisLine, QStringView otherLine, bool ignoreCase) {
  QString foldedThis, foldedOther;
  if (ignoreCase) {
    foldedThis = FoldAsciiCase(thisLine);
    foldedOther = FoldAsciiCase(otherLine);
  }
  const QStringView a = ignoreCase ? QStringView(foldedThis) : thisLine;
  const QStringView b = ignoreCase ? QStringView(foldedOther) : otherLine;
  const auto [prefix, suffix] = CommonEnds(a, b);
  const std::vector<TToken> mine = Tokens(a, prefix, a.size() - suffix);
  const std::vector<TToken> theirs = Tokens(b, prefix, b.size() - suffix);
  THighlightRanges ranges;
  const auto matched = MatchTokenLists({a, b, mine, theirs});
  if (!matched) {
    ranges.append({qint32(prefix), qint32(a.size() - suffix - prefix)});
  } else {
    for (size_t k = 0; k < mine.size(); ++k)
      if (!matched->first[k]) ranges.append({mine[k].Start, mine[k].Length});
  }
  NormalizeHighlightRanges(ranges);
  return ranges;
}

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
      current.Len = qint32(std::min<qint64>(end - current.Start, std::numeric_limits<qint32>::max()));
    } else {
      merged.append(ranges[k]);
    }
  }
  ranges = merged;
}
