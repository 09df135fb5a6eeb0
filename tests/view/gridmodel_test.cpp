// The grid's rows as a model: texts, kinds, changed-word ranges and the newer side of a folder row.

#include "view/gridmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <ostream>

void PrintTo(const THighlightRange& r, std::ostream* os) { *os << "{" << r.Start << "," << r.Len << "}"; }

namespace {

TDiffItem Row(int left, int right, TDiffKind kind) {
  TDiffItem item;
  item.LeftIndex = left;
  item.RightIndex = right;
  item.Kind = kind;
  return item;
}

class GridModelTest : public ::testing::Test {
protected:
  TDiffGridModel Model;
  QAbstractItemModelTester Tester{&Model, QAbstractItemModelTester::FailureReportingMode::Fatal};

  void FillText(bool ignoreCase = false) {
    Model.SetTextRows({Row(0, 0, dkEqual), Row(1, 1, dkDifferent), Row(2, -1, dkLeftOnly), Row(-1, 2, dkRightOnly)},
                      {"same", "foo bar", "gone"}, {"same", "foo baz", "new"}, ignoreCase);
  }
  QVariant Data(int gridRow, int col, int role) const { return Model.data(Model.index(gridRow - 1, col), role); }
  THighlightRanges Ranges(int gridRow, int col) const { return Data(gridRow, col, grHighlight).value<THighlightRanges>(); }
};

TEST_F(GridModelTest, TextRowsShowTheLinesOfEachSide) {
  FillText();
  ASSERT_EQ(Model.rowCount(), 4);
  ASSERT_EQ(Model.columnCount(), 3);
  const QStringList expected[] = {{"1", "same", "same"}, {"2", "foo bar", "foo baz"}, {"3", "gone", ""}, {"4", "", "new"}};
  for (int row = 1; row <= 4; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(Data(row, col, Qt::DisplayRole).toString(), expected[row - 1][col]) << row << "," << col;
  EXPECT_EQ(Data(3, 1, grRowKind).toInt(), dkLeftOnly);
  EXPECT_EQ(Data(4, 0, grRowKind).toInt(), dkRightOnly);
  EXPECT_EQ(Data(2, 1, grNewerSide).toInt(), nsNone);
}

TEST_F(GridModelTest, ChangedRowsCarryTheRangesOfEachSideAndNoOtherCellDoes) {
  FillText();
  EXPECT_EQ(Ranges(2, 1), THighlightRanges({{4, 3}}));  // bar
  EXPECT_EQ(Ranges(2, 2), THighlightRanges({{4, 3}}));  // baz
  for (const auto [row, col] : {std::pair{1, 1}, {2, 0}, {3, 1}, {4, 2}})
    EXPECT_FALSE(Data(row, col, grHighlight).isValid()) << row << "," << col;
  // A changed row without a line on one side has nothing to compare.
  Model.SetTextRows({Row(0, -1, dkDifferent)}, {"lonely"}, {}, false);
  EXPECT_FALSE(Data(1, 1, grHighlight).isValid());
}

TEST_F(GridModelTest, IgnoreCaseReachesTheRanges) {
  Model.SetTextRows({Row(0, 0, dkDifferent)}, {"Foo bar"}, {"foo baz"}, true);
  EXPECT_EQ(Ranges(1, 1), THighlightRanges({{4, 3}}));
  Model.SetTextRows({Row(0, 0, dkDifferent)}, {"Foo bar"}, {"foo baz"}, false);
  EXPECT_EQ(Ranges(1, 1), THighlightRanges({{0, 3}, {4, 3}}));
}

TEST_F(GridModelTest, RangesAreComputedOncePerRowUntilTheRowsChange) {
  FillText();
  for (int paint = 0; paint < 5; ++paint) {
    Ranges(2, 1);
    Ranges(2, 2);
  }
  EXPECT_EQ(Model.HighlightComputations(), 1);
  FillText();
  Ranges(2, 2);
  EXPECT_EQ(Model.HighlightComputations(), 2);
}

TEST_F(GridModelTest, AnEditedCellShowsItsTextAndItsRowIsComparedAgain) {
  FillText();
  EXPECT_EQ(Ranges(2, 2), THighlightRanges({{4, 3}}));
  QSignalSpy changed(&Model, &QAbstractItemModel::dataChanged);
  Model.SetCellText(2, 2, "foo bar qux");
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), Model.index(1, 0));
  EXPECT_EQ(changed[0][1].toModelIndex(), Model.index(1, 2));
  EXPECT_EQ(Data(2, 2, Qt::DisplayRole).toString(), "foo bar qux");
  EXPECT_EQ(Ranges(2, 2), THighlightRanges({{7, 4}}));  // " qux"
  EXPECT_EQ(Ranges(2, 1), THighlightRanges());          // the left line is all in the edited one
  FillText();                                           // a new fill drops the edit
  EXPECT_EQ(Data(2, 2, Qt::DisplayRole).toString(), "foo baz");
  Model.SetCellText(1, 9, "no such row");
  Model.SetCellText(3, 1, "no such column");
  EXPECT_EQ(Model.CellText(1, 9), QString());
}

// The newer side is a value of its own: a file really named "notes new" is shown whole.
TEST_F(GridModelTest, FolderRowsShowThePathsAndTheNewerSide) {
  Model.SetFolderRows({Row(0, 0, dkEqual), Row(1, 1, dkDifferent), Row(2, -1, dkLeftOnly), Row(-1, 2, dkRightOnly)},
                      {"notes new", "a/b.txt", "left.txt", "right.txt"}, {nsNone, nsRight, nsNone, nsNone});
  EXPECT_EQ(Data(1, 1, Qt::DisplayRole).toString(), "notes new");
  EXPECT_EQ(Data(1, 2, Qt::DisplayRole).toString(), "notes new");
  EXPECT_EQ(Data(1, 2, grNewerSide).toInt(), nsNone);
  EXPECT_EQ(Data(2, 2, Qt::DisplayRole).toString(), "a/b.txt");
  EXPECT_EQ(Data(2, 1, grNewerSide).toInt(), nsRight);
  EXPECT_EQ(Data(3, 2, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Data(4, 1, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Data(4, 2, Qt::DisplayRole).toString(), "right.txt");
  EXPECT_FALSE(Data(2, 1, grHighlight).isValid()) << "paths are not compared word by word";
}

TEST_F(GridModelTest, AnEmptyComparisonKeepsOneEmptyRow) {
  Model.SetTextRows({}, {}, {}, false);
  ASSERT_EQ(Model.rowCount(), 1);
  EXPECT_EQ(Data(1, 0, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Data(1, 1, grRowKind).toInt(), dkEqual);
  EXPECT_FALSE(Data(1, 1, grHighlight).isValid());
}

}  // namespace
