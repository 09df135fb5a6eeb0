// Moved blocks in the window: both ends of a block are painted in the moved colour cell by
// cell, the overview strip joins them, Ctrl+M goes from one end to the other and back, and the
// marks follow an edit that breaks a block.

#include "support/windowfixture.h"
#include "view/diffoverview.h"
#include "view/gridmodel.h"

namespace {

class MovedBlocksWindowTest : public WindowTest {
protected:
  // Rows: 1-3 f1..f3 removed, 4-7 a..d equal, 8 x/y changed, 9-11 f1..f3 added.
  void CompareMovedFunction() {
    CompareTexts("f1\nf2\nf3\na\nb\nc\nd\nx\n", "a\nb\nc\nd\ny\nf1\nf2\nf3\n");
    Ui.Clear();
  }
  bool Moved(int gridRow, int col) {
    return Grid().Model().data(Grid().Model().index(gridRow - 1, col), grMoved).toBool();
  }
  void PressCtrlM() { QTest::keyClick(&Grid(), Qt::Key_M, Qt::ControlModifier); }
};

TEST_F(MovedBlocksWindowTest, BothEndsAreMarkedAndTheOverviewJoinsThem) {
  CompareMovedFunction();
  for (int row = 1; row <= 11; ++row) {
    const bool leftEnd = row <= 3, rightEnd = row >= 9;
    EXPECT_EQ(Moved(row, 1), leftEnd) << row;
    EXPECT_EQ(Moved(row, 2), rightEnd) << row;
    EXPECT_EQ(Moved(row, 0), leftEnd || rightEnd) << row;
  }
  const auto& pairs = Find<TDiffOverview>("pnlOverview")->MovedPairs();
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].LeftFirst, 0);
  EXPECT_EQ(pairs[0].LeftLast, 2);
  EXPECT_EQ(pairs[0].RightFirst, 8);
  EXPECT_EQ(pairs[0].RightLast, 10);
}

// The moved colour takes the place of the row's kind colour in the painted cell.
TEST_F(MovedBlocksWindowTest, AMovedCellIsPaintedInTheMovedColour) {
  CompareMovedFunction();
  Grid().SetRow(5);
  QCoreApplication::processEvents();
  const QImage shot = Grid().viewport()->grab().toImage();
  const auto pixelOf = [&](int row, int col) {
    const QRect cell = Grid().visualRect(Grid().Model().index(row - 1, col));
    return shot.pixelColor(std::min(cell.center().x(), shot.width() - 3), cell.center().y());
  };
  EXPECT_EQ(pixelOf(1, 1), pixelOf(9, 2));
  EXPECT_NE(pixelOf(1, 1), pixelOf(8, 1)) << "a changed row keeps its colour";
  EXPECT_NE(pixelOf(1, 1), pixelOf(4, 1)) << "an equal row keeps its colour";
}

TEST_F(MovedBlocksWindowTest, CtrlMGoesToTheOtherEndAndBack) {
  CompareMovedFunction();
  Grid().SetRow(2);
  PressCtrlM();
  EXPECT_EQ(Grid().Row(), 10);
  PressCtrlM();
  EXPECT_EQ(Grid().Row(), 2);
  EXPECT_EQ(Ui.Beeps, 0);
  Grid().SetRow(5);
  PressCtrlM();
  EXPECT_EQ(Grid().Row(), 5);
  EXPECT_EQ(Ui.Beeps, 1) << "a row of no moved block beeps";
}

// Editing a moved line breaks the block in two: the parts left of three lines or of lines that
// occur once in each file still count.
TEST_F(MovedBlocksWindowTest, AnEditBreaksTheBlockAndTheMarksFollow) {
  CompareTexts("f1\nf2\nf3\nf4\na\nb\nc\nd\ne\n", "a\nb\nc\nd\ne\nf1\nf2\nf3\nf4\n");
  ASSERT_TRUE(Moved(1, 1));
  Workspace().CommitLineEdit(sdRight, 5, QStringLiteral("f1 changed"));
  WaitForRows();
  EXPECT_FALSE(Moved(1, 1));
  for (int row = 2; row <= 4; ++row) EXPECT_TRUE(Moved(row, 1)) << row;
  EXPECT_EQ(Find<TDiffOverview>("pnlOverview")->MovedPairs().size(), 1u);
}

// File > "Save Comparison as Report..." writes the page for the sides as they stand, into the
// file chosen, and the status line names it.
TEST_F(MovedBlocksWindowTest, TheReportIsSavedWhereTheUserChooses) {
  CompareMovedFunction();
  Workspace().CommitLineEdit(sdLeft, 7, QStringLiteral("x <edited>"));
  WaitForRows();
  const QString path = Path(QStringLiteral("report.html"));
  Ui.SaveAnswers.enqueue(path);
  Find<QAction>("mmSaveReport")->trigger();
  ASSERT_EQ(Ui.SaveRequests.size(), 1);
  EXPECT_TRUE(Ui.SaveRequests[0].endsWith(QStringLiteral("|left.txt.html"))) << Ui.SaveRequests[0].toStdString();
  const QString page = QString::fromUtf8(Read(path));
  EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
  EXPECT_TRUE(page.contains(QStringLiteral("x &lt;edited&gt;"))) << "the unsaved edit is in the report";
  EXPECT_TRUE(page.contains(QStringLiteral("href=\"#r9\"")));
  EXPECT_TRUE(Window->StatusText().contains(QStringLiteral("report.html")));
}

}  // namespace
