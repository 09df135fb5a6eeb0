/*
 * Tests the word-level diff highlighting. SplitWordTokens cuts a line into runs of word and
 * non-word characters. MatchTokensLcs flags which tokens of two lists lie on a common subsequence,
 * and ComputeHighlightRanges turns the unflagged tokens of one line into {start, length} ranges.
 * NormalizeHighlightRanges sorts and merges such ranges. The matcher is checked against a plain
 * full-table reference on random lists, and against lists large enough to reach its work bound.
 */
#include "diff/highlightranges.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <ostream>
#include <vector>

// gtest calls this overload so that a failed comparison shows each range as {start,len} and not as
// raw bytes.
void PrintTo(const THighlightRange& r, std::ostream* os) { *os << "{" << r.Start << "," << r.Len << "}"; }

namespace {

using Ranges = std::vector<THighlightRange>;

// Copies into a std::vector so that EXPECT_EQ can compare with the brace-built Expected lists.
Ranges ToVector(const THighlightRanges& r) { return Ranges(r.begin(), r.end()); }

// ---- Changed-word ranges -------------------------------------------------------------------

struct RangesCase {
  const char* Name;
  QString This;
  QString Other;
  bool IgnoreCase;
  // Pairs of {start, length} in UTF-16 units of This, already merged; adjacent unmatched tokens
  // form one range.
  Ranges Expected;
};

class ComputeHighlightRangesTest : public ::testing::TestWithParam<RangesCase> {};

TEST_P(ComputeHighlightRangesTest, MarksTheTokensTheOtherLineLacks) {
  const RangesCase& c = GetParam();
  EXPECT_EQ(ToVector(ComputeHighlightRanges(c.This, c.Other, c.IgnoreCase)), c.Expected);
}

// Offsets count QChar units, so in SurrogatePairIsPartOfTheWord the word "a" plus a two-unit emoji
// gives {0,3}. In PunctuationRight the non-word run " - " starts at 9 and is 3 long.
INSTANTIATE_TEST_SUITE_P(
    Lines, ComputeHighlightRangesTest,
    ::testing::Values(
        RangesCase{"LastWordLeft", "foo bar", "foo baz", false, {{4, 3}}},
        RangesCase{"LastWordRight", "foo baz", "foo bar", false, {{4, 3}}},
        RangesCase{"TwoBlanksAgainstOne", "a  b", "a b", false, {{1, 2}}},
        RangesCase{"OneBlankAgainstTwo", "a b", "a  b", false, {{1, 1}}},
        RangesCase{"IgnoreCaseFoldsAscii", "Foo", "foo", true, {}},
        RangesCase{"CaseCountsWithoutIgnoreCase", "Foo", "foo", false, {{0, 3}}},
        RangesCase{"NonAsciiNeverFolded", QString::fromUtf8("\xC3\x84rger"), QString::fromUtf8("\xC3\xA4rger"), true, {{0, 5}}},
        RangesCase{"OneLetterMarksTheWholeWord", "abc", "abd", false, {{0, 3}}},
        RangesCase{"PunctuationLeft", "int a = b+c;", "int a = b - c;", false, {{9, 1}}},
        RangesCase{"PunctuationRight", "int a = b - c;", "int a = b+c;", false, {{9, 3}}},
        RangesCase{"TieLeftGivesUpItsOwnToken", "a b", "b a", false, {{1, 2}}},
        RangesCase{"TieRightGivesUpItsOwnToken", "b a", "a b", false, {{1, 2}}},
        // The shared start "foo " is set aside first, so the word and the blank after it go.
        RangesCase{"NeighbouringTokensMerged", "foo bar baz", "foo baz", false, {{4, 4}}},
        RangesCase{"SharedEndsSetAsideFirst", "a a", "a", false, {{1, 2}}},
        RangesCase{"EqualLines", "x = 1;", "x = 1;", false, {}},
        RangesCase{"EmptyThisLine", "", "abc", false, {}},
        RangesCase{"EmptyOtherLine", "ab cd", "", false, {{0, 5}}},
        RangesCase{"SurrogatePairIsPartOfTheWord", QString::fromUtf8("a\xF0\x9F\x98\x80 b"), "a b", false, {{0, 3}}},
        RangesCase{"ControlCharactersAreNonWord", "a\tb", "a b", false, {{1, 1}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SplitWordTokens, RunsOfOneClassGiveTheLineBack) {
  // The accented letters, digit and underscore join "été_1" into one word token, while mixed
  // punctuation and blanks such as ", " or ");" form single non-word runs.
  const QString line = QString::fromUtf8("x, y = f(\xC3\xA9t\xC3\xA9_1);");
  const TWordTokens t = SplitWordTokens(line);
  EXPECT_EQ(t.Texts, (QStringList{"x", ", ", "y", " = ", "f", "(", QString::fromUtf8("\xC3\xA9t\xC3\xA9_1"), ");"}));
  EXPECT_EQ(t.Starts, (QList<qint32>{0, 1, 3, 4, 7, 8, 9, 14}));
  EXPECT_EQ(t.Lengths, (QList<qint32>{1, 2, 1, 3, 1, 1, 5, 2}));
  // The tokens cover the line with no gaps, so joining them rebuilds it exactly.
  EXPECT_EQ(t.Texts.join(QString()), line);
  EXPECT_TRUE(SplitWordTokens(u"").Texts.isEmpty());
}

// The walk-back over the full table, written out as plainly as possible: the matcher must give
// the same flags for every input below the bound.
TTokenMatches ReferenceMatch(const QStringList& a, const QStringList& b, bool ignoreCase) {
  // Folding maps only a to z onto upper case, so non-ASCII letters never match across case, as
  // NonAsciiNeverFolded expects.
  auto equal = [&](const QString& x, const QString& y) {
    if (!ignoreCase) return x == y;
    if (x.size() != y.size()) return false;
    for (qsizetype k = 0; k < x.size(); ++k) {
      auto fold = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; };
      if (fold(x[k]) != fold(y[k])) return false;
    }
    return true;
  };
  const qsizetype nA = a.size(), nB = b.size();
  // t[i][j] is the common-subsequence length of the first i tokens of a and the first j of b; row
  // and column 0 stay 0 for empty prefixes.
  std::vector<std::vector<int>> t(nA + 1, std::vector<int>(nB + 1, 0));
  for (qsizetype i = 1; i <= nA; ++i)
    for (qsizetype j = 1; j <= nB; ++j)
      t[i][j] = equal(a[i - 1], b[j - 1]) ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  TTokenMatches m;
  // Every flag starts false, so any token that the walk steps past stays unmatched.
  m.ThisMatched.fill(false, nA);
  m.OtherMatched.fill(false, nB);
  // Walks back from the corner. An equal pair is always taken; otherwise the walk steps to the
  // larger neighbour, and a tie drops a token of a. For a = a, blank, b and b = b, blank, a, both
  // ties at (3,3) and (2,3) drop a's token, so a's "a" matches b's last token, which gives
  // TieLeftGivesUpItsOwnToken its {1,2}.
  for (qsizetype i = nA, j = nB; i > 0 && j > 0;) {
    if (equal(a[i - 1], b[j - 1])) {
      m.ThisMatched[--i] = true;
      m.OtherMatched[--j] = true;
    } else if (t[i - 1][j] < t[i][j - 1]) {
      --j;
    } else {
      --i;
    }
  }
  return m;
}

QStringList RandomTokens(QRandomGenerator& rng, int count) {
  // Upper- and lower-case pairs make ignoreCase matter. The small alphabet repeats tokens often,
  // which gives many ties for the walk to settle.
  static const QStringList alphabet{"a", "A", "b", "B", " ", ", ", "c", "_x"};
  QStringList tokens;
  for (int k = 0; k < count; ++k) tokens.append(alphabet[rng.bounded(int(alphabet.size()))]);
  return tokens;
}

TEST(MatchTokensLcs, SameFlagsAsTheFullTableWalkBack) {
  // A fixed seed makes any failing pair of lists repeatable.
  QRandomGenerator rng(20240611);
  for (int round = 0; round < 400; ++round) {
    // Lengths run from 0 to 39, so empty lists on either side are covered.
    const QStringList a = RandomTokens(rng, rng.bounded(0, 40));
    const QStringList b = RandomTokens(rng, rng.bounded(0, 40));
    const bool ignoreCase = round % 2 == 1;
    const TTokenMatches got = MatchTokensLcs(a, b, ignoreCase);
    const TTokenMatches want = ReferenceMatch(a, b, ignoreCase);
    // Lists this short stay under the work bound, so the matcher must finish.
    ASSERT_TRUE(got.Complete);
    ASSERT_EQ(got.ThisMatched, want.ThisMatched) << a.join('|').toStdString() << " / " << b.join('|').toStdString();
    ASSERT_EQ(got.OtherMatched, want.OtherMatched) << a.join('|').toStdString() << " / " << b.join('|').toStdString();
  }
}

// Longer token lists than a full table could hold, and lists with many differences, still match
// as the full table's walk back does.
TEST(MatchTokensLcs, LongListsMatchAsTheFullTableDoes) {
  QRandomGenerator rng(7);
  for (int round = 0; round < 6; ++round) {
    QStringList a = RandomTokens(rng, 600);
    QStringList b = a;
    // Round 0 differs only by the inserted token. Each later round adds 40 more random
    // replacements, some of which may rewrite a token with itself.
    for (int change = 0; change < 40 * round; ++change) b[rng.bounded(int(b.size()))] = RandomTokens(rng, 1)[0];
    // "inserted" is not in the alphabet, so it can never match.
    b.insert(rng.bounded(int(b.size())), QStringLiteral("inserted"));
    const TTokenMatches got = MatchTokensLcs(a, b, round % 2 == 1);
    const TTokenMatches want = ReferenceMatch(a, b, round % 2 == 1);
    ASSERT_TRUE(got.Complete);
    ASSERT_EQ(got.ThisMatched, want.ThisMatched) << "round " << round;
    ASSERT_EQ(got.OtherMatched, want.OtherMatched) << "round " << round;
  }
}

// ---- The bound on the work ----------------------------------------------------------------

QStringList Tokens(int count, const QString& token) { return QStringList(count, token); }

TEST(MatchTokensLcs, GivesUpOnlyWhenTheWorkPassesTheBound) {
  // Equal lists cost nothing, however long.
  const TTokenMatches equal = MatchTokensLcs(Tokens(200'000, "x"), Tokens(200'000, "x"), false);
  EXPECT_TRUE(equal.Complete);
  EXPECT_FALSE(equal.ThisMatched.contains(false));
  // Nothing in common: every token of both is given up, a step for each diagonal at each.
  const TTokenMatches apart = MatchTokensLcs(Tokens(1000, "x"), Tokens(1000, "y"), false);
  EXPECT_TRUE(apart.Complete);
  EXPECT_FALSE(apart.ThisMatched.contains(true));
  // 1000 disjoint tokens per side stay within the bound, but 3000 per side pass it.
  const TTokenMatches tooMuch = MatchTokensLcs(Tokens(3000, "x"), Tokens(3000, "y"), false);
  EXPECT_FALSE(tooMuch.Complete);
  // On giving up, the flags still hold one entry per token, all false.
  EXPECT_EQ(tooMuch.ThisMatched.size(), 3000);
  EXPECT_FALSE(tooMuch.ThisMatched.contains(true));
}

// A one-character change inside a line of a megabyte marks its own word, at its own offset, on
// both sides; changes far apart mark each their own word.
TEST(ComputeHighlightRanges, ChangesInAVeryLongLineAreMarkedWhereTheyAre) {
  QString left;
  for (int k = 0; k < 250'000; ++k) left += QStringLiteral("ab, ");
  // 250,000 copies of "ab, " give exactly 1,000,000 characters, with each word "ab" starting at a
  // multiple of 4.
  ASSERT_EQ(left.size(), 1'000'000);
  QString right = left;
  // 500,000 is a multiple of 4, so the change hits the first letter of a word and marks "Zb" as
  // {500000,2}.
  right[500'000] = u'Z';
  EXPECT_EQ(ToVector(ComputeHighlightRanges(left, right, false)), (Ranges{{500'000, 2}}));
  // 'Z' against 'a' differs even when case is ignored, so the mark is the same with the sides
  // swapped.
  EXPECT_EQ(ToVector(ComputeHighlightRanges(right, left, true)), (Ranges{{500'000, 2}}));
  right[4] = u'Q';
  right[999'996] = u'Q';
  EXPECT_EQ(ToVector(ComputeHighlightRanges(right, left, false)),
            (Ranges{{4, 2}, {500'000, 2}, {999'996, 2}}));
}

// Lines that differ everywhere are past the bound: the part between the shared ends is marked.
TEST(ComputeHighlightRanges, PastTheBoundTheMiddleIsMarkedNotTheWholeLine) {
  QString left = QStringLiteral("start "), right = QStringLiteral("start ");
  for (int k = 0; k < 3000; ++k) {
    left += QStringLiteral("x%1 ").arg(k);
    right += QStringLiteral("y%1 ").arg(k);
  }
  left += QStringLiteral("end");
  right += QStringLiteral("end");
  // The shared start "start " is 6 long and the shared end, a blank and "end", is 4, so everything
  // between is one range.
  EXPECT_EQ(ToVector(ComputeHighlightRanges(left, right, false)), (Ranges{{6, qint32(left.size() - 6 - 4)}}));
}

// ---- Normalisation and clipping ------------------------------------------------------------

struct NormalizeCase {
  const char* Name;
  Ranges Input;
  Ranges Expected;
};

class NormalizeHighlightRangesTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeHighlightRangesTest, SortsAndMerges) {
  const NormalizeCase& c = GetParam();
  THighlightRanges ranges(c.Input.begin(), c.Input.end());
  // Sorts and merges the ranges in place.
  NormalizeHighlightRanges(ranges);
  EXPECT_EQ(ToVector(ranges), c.Expected);
}

// In NoOverflowAtTheTop the second range would end at 10 + 2147483647, which does not fit in
// qint32, yet the merge must keep length 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Lists, NormalizeHighlightRangesTest,
    ::testing::Values(NormalizeCase{"Empty", {}, {}},
                      NormalizeCase{"EmptyAndNegativeLengthsDropped", {{3, 0}, {1, -2}, {7, 1}}, {{7, 1}}},
                      NormalizeCase{"SingleRangeKept", {{5, 2}}, {{5, 2}}},
                      NormalizeCase{"Unsorted", {{9, 1}, {0, 2}, {4, 1}}, {{0, 2}, {4, 1}, {9, 1}}},
                      NormalizeCase{"TouchingMerged", {{0, 2}, {2, 3}}, {{0, 5}}},
                      NormalizeCase{"OverlappingMerged", {{4, 4}, {0, 6}}, {{0, 8}}},
                      NormalizeCase{"ContainedSwallowed", {{0, 10}, {2, 3}}, {{0, 10}}},
                      NormalizeCase{"GapKept", {{0, 2}, {3, 1}}, {{0, 2}, {3, 1}}},
                      NormalizeCase{"SameStartLongerWins", {{5, 1}, {5, 4}, {20, 1}}, {{5, 4}, {20, 1}}},
                      NormalizeCase{"NoOverflowAtTheTop", {{0, 2147483647}, {10, 2147483647}}, {{0, 2147483647}}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
