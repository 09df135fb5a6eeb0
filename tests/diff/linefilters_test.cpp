// Line filters: which rows count as equal, for lines held as strings and as UTF-8 alike, and how
// they meet the blank-line rule; and patterns that are no regular expressions.

#include "diff/diffchecks.h"
#include "diff/diffengine.h"
#include "diff/utf8lines.h"

#include <gtest/gtest.h>

namespace {

// Builds an expected row from a left index, a right index and a kind, where -1 means the row has
// no line on that side.
TDiffItem Row(qint32 l, qint32 r, TDiffKind kind) { return {l, r, kind}; }

// Each case is run on both the string path and the UTF-8 path, and both must yield exactly Rows.
struct TFilterCase {
  const char* Name;
  QStringList Left, Right;
  QStringList Patterns;
  bool IgnoreBlankLines;
  TDiffItems Rows;
  friend void PrintTo(const TFilterCase& c, std::ostream* os) { *os << c.Name; }
};

// In "StampAloneIsIgnorable" the right side's stamp has no left partner, yet row (-1,1) is equal
// because a filtered line alone counts as equal. In the last case "(" is no valid pattern and
// matches nothing, while "^\\(b" matches only the right line, so the row stays different.
const TFilterCase kCases[] = {
    {"StampsOppositeEachOtherAreEqual",
     {"a", "Date: 1 May", "b"}, {"a", "Date: 2 June", "b"}, {"^Date:"}, false,
     {Row(0, 0, dkEqual), Row(1, 1, dkEqual), Row(2, 2, dkEqual)}},
    {"StampAloneIsIgnorable",
     {"a", "b"}, {"a", "Date: 2 June", "b"}, {"^Date:"}, false,
     {Row(0, 0, dkEqual), Row(-1, 1, dkEqual), Row(1, 2, dkEqual)}},
    {"StampOppositeAnOrdinaryLineStaysADifference",
     {"a", "Date: 1 May", "b"}, {"a", "code", "b"}, {"^Date:"}, false,
     {Row(0, 0, dkEqual), Row(1, 1, dkDifferent), Row(2, 2, dkEqual)}},
    {"OnlyTheFilteredRowsOfAGapTurnEqual",
     {"Date: 1", "x"}, {"Date: 2", "y", "Date: 3"}, {"^Date:"}, false,
     {Row(0, 0, dkEqual), Row(1, 1, dkDifferent), Row(-1, 2, dkEqual)}},
    {"AnyOfSeveralFilters",
     {"v1.2", "Date: 1"}, {"v1.3", "Date: 2"}, {"^Date:", "^v[0-9.]+$"}, false,
     {Row(0, 0, dkEqual), Row(1, 1, dkEqual)}},
    {"FoundAnywhereInTheLine",
     {"int x; // TODO later"}, {"int y; // TODO now"}, {"TODO"}, false, {Row(0, 0, dkEqual)}},
    {"CaseCounts",
     {"date: 1"}, {"date: 2"}, {"^Date:"}, false, {Row(0, 0, dkDifferent)}},
    {"FilteredLinesAloneOnBothSides",
     {"Date: 1", "a"}, {"a", "Date: 1"}, {"^Date:"}, false,
     {Row(0, -1, dkEqual), Row(1, 0, dkEqual), Row(-1, 1, dkEqual)}},
    {"BlankOppositeAnUnfilteredLineFollowsTheBlankRule",
     {""}, {"code"}, {"^Date:"}, true, {Row(0, 0, dkEqual)}},
    {"ABlankLineIsNoFilteredOne",
     {"Date: 1"}, {" "}, {"^Date:"}, false, {Row(0, 0, dkDifferent)}},
    {"NoRegularExpressionMatchesNothing",
     {"(a"}, {"(b"}, {"(", "^\\(b"}, false, {Row(0, 0, dkDifferent)}},
};

class LineFilterTest : public testing::TestWithParam<TFilterCase> {};

TEST_P(LineFilterTest, RowsForStringsAndUtf8) {
  const TFilterCase& c = GetParam();
  TDiffOptions options;
  options.IgnoreBlankLines = c.IgnoreBlankLines;
  options.LineFilters = TLineFilters(c.Patterns);
  const TDiffItems rows = ComputeDiff(c.Left, c.Right, options);
  EXPECT_EQ(rows, c.Rows);

  // Each side is joined with '\n' and gets a final '\n', so every list entry becomes one
  // terminated UTF-8 line with the same index.
  const TUtf8Lines left((c.Left.join(u'\n') + u'\n').toUtf8()), right((c.Right.join(u'\n') + u'\n').toUtf8());
  TDiffItems utf8Rows;
  // The rows are collected through the callback in the order they are emitted, so they compare
  // directly with the string path's list.
  ForEachRow(ComputeMatches(left, right, options), left, right, options,
             [&utf8Rows](const TDiffItem& row) { utf8Rows.append(row); });
  EXPECT_EQ(utf8Rows, c.Rows);
}

// Each case's Name becomes the test name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Filters, LineFilterTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TFilterCase>& info) { return info.param.Name; });

TEST(LineFilterPatternTest, TheFirstBadPatternIsNamed) {
  // An empty message means every pattern compiled.
  EXPECT_TRUE(FilterPatternError({"^Date:", "v[0-9]+"}).isEmpty());
  // With two bad patterns, the message names only the first one in quotes.
  const QString error = FilterPatternError({"^Date:", "v[0-9", "(x"});
  EXPECT_TRUE(error.startsWith(QStringLiteral("'v[0-9': "))) << error.toStdString();
}

TEST(LineFilterPatternTest, OptionsWithOtherFiltersDiffer) {
  TDiffOptions a, b;
  a.LineFilters = TLineFilters({"x"});
  b.LineFilters = TLineFilters({"x"});
  // Options compare by their filter patterns: the same list is equal, another pattern differs, and
  // any filter differs from default options.
  EXPECT_EQ(a, b);
  b.LineFilters = TLineFilters({"y"});
  EXPECT_NE(a, b);
  EXPECT_NE(a, TDiffOptions{});
}

}  // namespace
