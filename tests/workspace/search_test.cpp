// Finding a text in the rows: both sides, both directions, wrapping, case, and rows whose line
// indices point nowhere.

#include "workspace/search.h"

#include "itemnotation.h"

#include <gtest/gtest.h>

using notation::Row;

namespace {

// Rows: 0 one/one E, 1 Needle/needle D, 2 three/- L, 3 -/NEEDLE R, 4 end/end E.
const TDiffItems kItems{Row(0, 0, 'E'), Row(1, 1, 'D'), Row(2, -1, 'L'), Row(-1, 2, 'R'), Row(3, 3, 'E')};
const QStringList kLeft{"one", "a Needle", "three", "end"};
const QStringList kRight{"one", "the needle", "NEEDLE", "end"};

struct TFindCase {
  const char* Name;
  const char* Text;
  bool MatchCase;
  int From;
  TFindDirection Direction;
  int Item;  // -1: not found
  TSide Side;
  bool Wrapped;
};

void PrintTo(const TFindCase& c, std::ostream* os) { *os << c.Name; }

class FindInRowsTest : public ::testing::TestWithParam<TFindCase> {};

TEST_P(FindInRowsTest, FindsTheNextRowThatHoldsTheText) {
  const TFindCase& c = GetParam();
  const TFindQuery query{QString::fromUtf8(c.Text), c.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive};
  const TFindMatch match = FindInRows(kItems, kLeft, kRight, query, c.From, c.Direction);
  EXPECT_EQ(match.Item, c.Item);
  if (c.Item < 0) return;
  EXPECT_EQ(match.Side, c.Side);
  EXPECT_EQ(match.Wrapped, c.Wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindInRowsTest,
    ::testing::Values(
        TFindCase{"ForwardSkipsTheStartRow", "needle", false, 1, fdForward, 3, sdRight, false},
        TFindCase{"ForwardFromTheTop", "needle", false, 0, fdForward, 1, sdLeft, false},
        TFindCase{"ForwardWrapsAtTheEnd", "needle", false, 3, fdForward, 1, sdLeft, true},
        TFindCase{"BackwardFindsTheRowBefore", "needle", false, 3, fdBackward, 1, sdLeft, false},
        TFindCase{"BackwardWrapsAtTheStart", "needle", false, 1, fdBackward, 3, sdRight, true},
        TFindCase{"TheLeftSideComesFirst", "needle", false, 0, fdForward, 1, sdLeft, false},
        TFindCase{"MatchCaseFindsOnlyTheSameLetters", "needle", true, 0, fdForward, 1, sdRight, false},
        TFindCase{"MatchCaseOnTheOnlyRowComesBackToIt", "NEEDLE", true, 3, fdForward, 3, sdRight, true},
        TFindCase{"ALeftOnlyRowHasOnlyItsLeftLine", "three", false, 4, fdForward, 2, sdLeft, true},
        TFindCase{"NoStartRowSearchesForwardFromTheFirst", "one", false, -1, fdForward, 0, sdLeft, false},
        TFindCase{"NoStartRowSearchesBackwardFromTheLast", "e", false, -1, fdBackward, 4, sdLeft, false},
        TFindCase{"AStartBeyondTheEndCountsAsNone", "end", false, 99, fdForward, 4, sdLeft, false},
        TFindCase{"NotFound", "zebra", false, 2, fdForward, -1, sdLeft, false},
        TFindCase{"AnEmptyTextMatchesNothing", "", false, 0, fdForward, -1, sdLeft, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Case is ignored letter by letter beyond ASCII too, and a text that cannot start a line where
// only its first unit matches is not found there.
TEST(FindInRowsTest, IgnoresTheCaseOfEveryAlphabetAndComparesTheWholeText) {
  const TDiffItems rows{Row(0, 0, 'D'), Row(1, 1, 'D')};
  const QStringList left{QStringLiteral("gr\u00FCne \u00C4pfel"), QStringLiteral("\U00010428 deseret")};
  const QStringList right{QStringLiteral("aab"), QStringLiteral("x")};
  const auto find = [&](const QString& text, Qt::CaseSensitivity cs) {
    return FindInRows(rows, left, right, {text, cs}, -1, fdForward).Item;
  };
  EXPECT_EQ(find(QStringLiteral("\u00E4PFEL"), Qt::CaseInsensitive), 0);
  EXPECT_EQ(find(QStringLiteral("\u00E4PFEL"), Qt::CaseSensitive), -1);
  EXPECT_EQ(find(QStringLiteral("\U00010428"), Qt::CaseSensitive), 1);
  EXPECT_EQ(find(QStringLiteral("ab"), Qt::CaseSensitive), 0) << "a first unit that leads nowhere";
  EXPECT_EQ(find(QStringLiteral("aabb"), Qt::CaseInsensitive), -1) << "longer than the line";
}

TEST(FindInRowsTest, RowsThatPointOutsideTheLinesShowNothing) {
  // Rows of an earlier state of the sides: indices beyond the lines must not be read.
  const TDiffItems stale{Row(5, 7, 'D'), Row(0, 0, 'E')};
  const TFindMatch match = FindInRows(stale, QStringList{"x"}, QStringList{"x"}, {QStringLiteral("x")}, -1, fdForward);
  EXPECT_EQ(match.Item, 1);
  EXPECT_EQ(FindInRows({}, kLeft, kRight, {QStringLiteral("one")}, 0, fdForward).Item, -1);
}

}  // namespace
