/*
 * Checks the text that reports how many rows of a comparison are equal. StatisticsText builds it
 * from a prefix and either the row kinds or counts of equal and total rows, and SummaryText lays
 * the same figures out as CRLF-separated lines. Each row counts as one line whatever its kind, and
 * percentages carry one decimal in the default locale. A last test checks LinesIdentical.
 */
#include "workspace/workspace.h"

#include "itemnotation.h"

#include <QLocale>

#include <gtest/gtest.h>

using notation::Kinds;

namespace {

class StatisticsTest : public ::testing::Test {
protected:
  // English makes the point the decimal separator; TearDown puts back the system locale so later
  // tests do not inherit it.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English)); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(StatisticsTest, CountsRowsAsLines) {
  EXPECT_EQ(StatisticsText(QStringLiteral("P."), Kinds(QStringLiteral("EED"))),
            QStringLiteral("P. Equal lines: 2 of 3 (66.7%). Different lines: 1."));
  // Only E rows are equal; the L, R and D rows each count as one different line, so this is 1 of
  // 4, which is 25.0%.
  EXPECT_EQ(StatisticsText(QStringLiteral("P."), Kinds(QStringLiteral("LRDE"))),
            QStringLiteral("P. Equal lines: 1 of 4 (25.0%). Different lines: 3."));
}

TEST_F(StatisticsTest, NoRowsMeansNoComparableLines) {
  EXPECT_EQ(StatisticsText(QStringLiteral("P."), {}), QStringLiteral("P. No comparable lines."));
}

TEST_F(StatisticsTest, ThePercentageUsesTheLocaleDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(StatisticsText(QStringLiteral("P."), Kinds(QStringLiteral("EED"))),
            QStringLiteral("P. Equal lines: 2 of 3 (66,7%). Different lines: 1."));
}

// One decimal would round a share of 999,800 equal rows in 1,000,000 to 100.0, and one equal row in
// 100,000 to 0.0: the figure never says "all" or "none" while that is not so.
TEST_F(StatisticsTest, ThePercentageNeverRoundsToAllOrNone) {
  // 999,800 of 1,000,000 is 99.98% and must read 99.9; 1 of 100,000 is 0.001% and must read 0.1.
  const struct {
    qlonglong Equal;
    qlonglong Total;
    const char* Percent;
  } cases[] = {{999'800, 1'000'000, "99.9"}, {999'999, 1'000'000, "99.9"}, {1'000'000, 1'000'000, "100.0"},
               {1, 100'000, "0.1"},          {0, 100'000, "0.0"},         {2, 3, "66.7"}};
  for (const auto& c : cases)
    EXPECT_TRUE(StatisticsText(QStringLiteral("P."), c.Equal, c.Total).contains(QStringLiteral("(%1%)").arg(QLatin1String(c.Percent))))
        << c.Equal << " of " << c.Total << ": " << StatisticsText(QStringLiteral("P."), c.Equal, c.Total).toStdString();
  // 2000 equal rows and one different row give 99.95%, which SummaryText must also show as 99.9.
  EXPECT_TRUE(SummaryText(QStringLiteral("P."), Kinds(QString(2000, u'E') + u'D')).contains(u"(99.9%)"_qs));
}

TEST_F(StatisticsTest, TheSummaryHasFourLines) {
  EXPECT_EQ(SummaryText(QStringLiteral("2 lines (left file) vs 1 lines (right file)."), Kinds(QStringLiteral("ED"))),
            QStringLiteral("Compared:\r\n2 lines (left file) vs 1 lines (right file).\r\n"
                           "Equal lines: 1 of 2 (50.0%).\r\nDifferent lines: 1."));
}

TEST(WorkspaceTest, LinesIdenticalComparesExactly) {
  EXPECT_TRUE(LinesIdentical({"a", "b"}, {"a", "b"}));
  EXPECT_FALSE(LinesIdentical({"a", "b"}, {"a", "B"}));
  // Lists of different length differ even when the extra line is empty.
  EXPECT_FALSE(LinesIdentical({"a"}, {"a", ""}));
  EXPECT_TRUE(LinesIdentical({}, {}));
}

}  // namespace
