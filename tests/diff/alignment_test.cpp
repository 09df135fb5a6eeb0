// The rows for the cases that pin the alignment down: tie-breaks, gap pairing, change ranges and
// the blank-line rule, every field of every row.

#include "diff/diffchecks.h"

#include <gtest/gtest.h>

namespace {

// Makes a row with no change range; -1 on a side means that side has no line there, as in
// LeftEmpty.
TRangedRow Row(qint32 l, qint32 r, TDiffKind kind) { return {{l, r, kind}, {}}; }
// The range is a start and then the changed length on each side, after the common prefix and
// suffix. In RangeInTheMiddle, "abcdef" and "abXYef" share "ab" and "ef", giving start 2 with
// lengths 2 and 2. In SuffixDoesNotReachIntoPrefix, "aXa" and "aa" share the prefix "a". The
// suffix is kept out of that prefix, giving start 1 with lengths 1 and 0.
TRangedRow Changed(qint32 l, qint32 r, qint32 start, qint32 leftLen, qint32 rightLen) {
  return {{l, r, dkDifferent}, {start, {leftLen, rightLen}}};
}

// Name both prints the case in failure messages and becomes the instantiated test's name.
struct TAlignmentCase {
  const char* Name;
  QStringList Left, Right;
  TDiffOptions Options;
  TRangedRows Rows;
  friend void PrintTo(const TAlignmentCase& c, std::ostream* os) { *os << c.Name; }
};

TDiffOptions IgnoringCase() {
  TDiffOptions o;
  o.IgnoreCase = true;
  return o;
}

TDiffOptions IgnoringBlankLines() {
  TDiffOptions o;
  o.IgnoreBlankLines = true;
  return o;
}

// Each case lists every expected row in order. Under IgnoreBlankLines, a row whose only difference
// is blank lines is dkEqual, even when one side is -1.
const TAlignmentCase kAlignments[] = {
    {"BothEmpty", {}, {}, {}, {}},
    {"LeftEmpty", {}, {"a", "b", "c"}, {}, {Row(-1, 0, dkRightOnly), Row(-1, 1, dkRightOnly), Row(-1, 2, dkRightOnly)}},
    {"RightEmpty", {"a", "b"}, {}, {}, {Row(0, -1, dkLeftOnly), Row(1, -1, dkLeftOnly)}},
    {"Identical", {"a", "b", "a"}, {"a", "b", "a"}, {}, {Row(0, 0, dkEqual), Row(1, 1, dkEqual), Row(2, 2, dkEqual)}},
    {"SwappedPrefersLaterLeftLine",
     {"A", "B"},
     {"B", "A"},
     {},
     {Row(0, -1, dkLeftOnly), Row(1, 0, dkEqual), Row(-1, 1, dkRightOnly)}},
    {"OneLeftLineTakesFirstEqualRight", {"X"}, {"X", "X"}, {}, {Row(0, 0, dkEqual), Row(-1, 1, dkRightOnly)}},
    {"RepeatedLeftLineMatchesTheLastOne", {"X", "X"}, {"X"}, {}, {Row(0, -1, dkLeftOnly), Row(1, 0, dkEqual)}},
    {"PairedByPositionNotSimilarity", {"a", "b"}, {"c"}, {}, {Changed(0, 0, 0, 1, 1), Row(1, -1, dkLeftOnly)}},
    {"SurplusAddedLinesFollowPairs",
     {"a"},
     {"x", "y", "z"},
     {},
     {Changed(0, 0, 0, 1, 1), Row(-1, 1, dkRightOnly), Row(-1, 2, dkRightOnly)}},
    {"SeveralGaps",
     {"a", "1", "b", "2", "3", "c"},
     {"a", "b", "9", "c"},
     {},
     {Row(0, 0, dkEqual), Row(1, -1, dkLeftOnly), Row(2, 1, dkEqual), Changed(3, 2, 0, 1, 1), Row(4, -1, dkLeftOnly),
      Row(5, 3, dkEqual)}},
    {"RangeInTheMiddle", {"abcdef"}, {"abXYef"}, {}, {Changed(0, 0, 2, 2, 2)}},
    {"RangeOfAnAppendedCharacter", {"abc"}, {"abcd"}, {}, {Changed(0, 0, 3, 0, 1)}},
    {"SuffixDoesNotReachIntoPrefix", {"aXa"}, {"aa"}, {}, {Changed(0, 0, 1, 1, 0)}},
    {"RangeIsCaseSensitiveUnderIgnoreCase", {"Hello"}, {"help"}, IgnoringCase(), {Changed(0, 0, 0, 5, 4)}},
    {"IgnoredCaseMakesRowsEqual", {"Hello"}, {"hELLO"}, IgnoringCase(), {Row(0, 0, dkEqual)}},
    {"RemovedBlankLineCountsAsEqual",
     {"a", "", "b"},
     {"a", "b"},
     IgnoringBlankLines(),
     {Row(0, 0, dkEqual), Row(1, -1, dkEqual), Row(2, 1, dkEqual)}},
    {"ChangedRowWithBlankSideCountsAsEqual",
     {"x", ""},
     {"x", "y"},
     IgnoringBlankLines(),
     {Row(0, 0, dkEqual), Row(1, 1, dkEqual)}},
    {"BlankLinesMatchEachOther",
     {"a", " ", "b"},
     {"a", "\t", "c"},
     IgnoringBlankLines(),
     {Row(0, 0, dkEqual), Row(1, 1, dkEqual), Changed(2, 2, 0, 1, 1)}},
    {"BlankRowsWithoutTheOptionAreChanges", {"a", " "}, {"a", ""}, {}, {Row(0, 0, dkEqual), Changed(1, 1, 0, 1, 0)}},
};

class AlignmentTest : public testing::TestWithParam<TAlignmentCase> {};

// The rows must match field for field, ranges included. IsCompleteAlignment must also hold for
// them under the case's own options.
TEST_P(AlignmentTest, GivesTheseRows) {
  const TAlignmentCase& c = GetParam();
  const TDiffItems rows = ComputeDiff(c.Left, c.Right, c.Options);
  EXPECT_EQ(diffchecks::WithRanges(rows, c.Left, c.Right), c.Rows);
  EXPECT_TRUE(diffchecks::IsCompleteAlignment(rows, c.Left, c.Right, c.Options));
}

// Each case's Name becomes its test name, so names must stay unique and made of letters, digits or
// underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Alignment, AlignmentTest, testing::ValuesIn(kAlignments),
                         [](const testing::TestParamInfo<TAlignmentCase>& info) { return info.param.Name; });

// Change ranges count UTF-16 code units, so a character outside the basic plane counts twice.
TEST(Alignment, ChangeRangeCountsCodeUnits) {
  // Each emoji is a surrogate pair, so each string is four code units long: "a", two surrogates,
  // then "b".
  const QStringList left{QStringLiteral("a\U0001F600b")}, right{QStringLiteral("a\U0001F601b")};
  const TRangedRows rows = diffchecks::WithRanges(ComputeDiff(left, right, {}), left, right);
  ASSERT_EQ(rows.size(), 1);
  // The two emoji share their high surrogate, so only the low one differs.
  EXPECT_EQ(rows[0], Changed(0, 0, 2, 1, 1));
}

}  // namespace
