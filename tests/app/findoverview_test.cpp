// Finding text through the find bar, the line-number field of the status bar, and the overview
// strip beside the grid, in the window offscreen.

#include "support/windowfixture.h"
#include "view/diffoverview.h"
#include "view/celltext.h"
#include "view/findbar.h"
#include "view/gridmodel.h"
#include "workspace/navigation.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

namespace {

// Fixture for the find bar: CompareNeedles loads the two texts, Open presses Ctrl+Shift+F on the
// grid, Search opens the bar before setting the match-case box and the field, and Select moves
// only the grid's row, leaving the column as it was.
class FindBarTest : public WindowTest {
protected:
  // Rows: 1 one E, 2 "a needle" E, 3 three/3 D, 4 four E, 5 NEEDLE/six D.
  void CompareNeedles() {
    CompareTexts("one\na needle\nthree\nfour\nNEEDLE\n", "one\na needle\n3\nfour\nsix\n");
    // Recordings from the comparison itself are cleared, so later checks for no messages and no
    // beeps see only what the search did.
    Ui.Clear();
  }
  TFindBar& Bar() { return *Find<TFindBar>("pnlFindBar"); }
  QLineEdit& Field() { return *Find<QLineEdit>("edtFind"); }
  QString Note() { return Find<QLabel>("lblFindNote")->text(); }
  void Open() { QTest::keyClick(&Grid(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); }
  // Search only fills the field; each test starts the search itself with Enter, F3, Shift+F3 or
  // the button, and matchCase defaults to off, so a later call without it turns the check box off
  // again.
  void Search(const QString& text, bool matchCase = false) {
    Open();
    Find<QCheckBox>("chkMatchCase")->setChecked(matchCase);
    Field().setText(text);
  }
  void Select(int row) { Grid().SetRow(row); }
};

TEST_F(FindBarTest, OpensUnderTheGridWithTheFocusInTheFieldAndEscClosesIt) {
  CompareNeedles();
  const int gridHeight = Grid().height();
  EXPECT_FALSE(Find<QAction>("mmFind")->shortcut().isEmpty());
  Open();
  EXPECT_TRUE(Bar().isVisible());
  EXPECT_TRUE(Field().hasFocus());
  EXPECT_EQ(Bar().y(), Grid().geometry().bottom() + 1) << "the bar stands below the grid";
  EXPECT_EQ(Grid().height(), gridHeight - Bar().height());
  EXPECT_LE(Bar().geometry().bottom(), Find<QWidget>("pnlBottom")->y());
  QTest::keyClick(&Field(), Qt::Key_Escape);
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_EQ(Grid().height(), gridHeight);
  EXPECT_TRUE(Grid().hasFocus());
}

// Each step starts from the row the step before selected.
TEST_F(FindBarTest, FindsForwardAndBackwardAndWrapsAround) {
  CompareNeedles();
  Search(QStringLiteral("needle"));
  Select(1);
  struct TStep {
    const char* How;
    int Row;
    int Col;
    const char* Note;
  };
  // Traced from row 1, with the case ignored: the matches are row 2 ("a needle") and row 5 (left
  // "NEEDLE"). Forward from 5 wraps to 2 with the top note, backward from 2 wraps to 5 with the
  // bottom note, and a step that does not wrap shows an empty note again.
  const TStep steps[] = {{"Enter", 2, 1, ""},
                         {"F3", 5, 1, ""},
                         {"F3", 2, 1, "Continued from the top"},
                         {"Shift+F3", 5, 1, "Continued from the bottom"},
                         {"Shift+Enter", 2, 1, ""},
                         {"button", 5, 1, ""}};
  for (const TStep& step : steps) {
    const QString how = QString::fromLatin1(step.How);
    if (how == QLatin1String("Enter")) QTest::keyClick(&Field(), Qt::Key_Return);
    else if (how == QLatin1String("Shift+Enter")) QTest::keyClick(&Field(), Qt::Key_Return, Qt::ShiftModifier);
    else if (how == QLatin1String("F3")) QTest::keyClick(&Field(), Qt::Key_F3);
    else if (how == QLatin1String("Shift+F3")) QTest::keyClick(&Grid(), Qt::Key_F3, Qt::ShiftModifier);
    else Find<QToolButton>("btnFindNext")->click();
    EXPECT_EQ(Grid().Row(), step.Row) << step.How;
    EXPECT_EQ(Grid().Col(), step.Col) << step.How;
    EXPECT_EQ(Note(), QString::fromLatin1(step.Note)) << step.How;
  }
  // Wrapping around is reported only in the note, never with a beep.
  EXPECT_EQ(Ui.Beeps, 0);
}

TEST_F(FindBarTest, MatchCaseAndTheRightSide) {
  CompareNeedles();
  // With the case matched, only row 5's left "NEEDLE" qualifies; row 2's "needle" does not, so the
  // next Enter wraps back onto row 5.
  Search(QStringLiteral("NEEDLE"), true);
  Select(1);
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Grid().Row(), 5);
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Grid().Row(), 5) << "the only match, found again";
  EXPECT_EQ(Note(), QStringLiteral("Continued from the top"));
  // This call switches the match-case box off again; "six" stands only in row 5's right line, so
  // the column moves to 2.
  Search(QStringLiteral("six"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Grid().Row(), 5);
  EXPECT_EQ(Grid().Col(), 2) << "the side that holds the text";
}

TEST_F(FindBarTest, NotFoundIsNotedInTheBarAndTheSelectionStays) {
  CompareNeedles();
  Search(QStringLiteral("zebra"));
  Select(3);
  // A search that finds nothing leaves row 3 selected and neither shows a message nor beeps.
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Note(), QStringLiteral("Not found"));
  EXPECT_EQ(Grid().Row(), 3);
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_EQ(Ui.Beeps, 0);
  // Typing changes the search text, so the note about the old text is cleared.
  QTest::keyClicks(&Field(), QStringLiteral("s"));
  EXPECT_EQ(Note(), QString()) << "the note belongs to the search it reported on";
}

TEST_F(FindBarTest, AMatchIsCentredAsTheNavigationCentresADifference) {
  QByteArray lines;
  // One line of 300 holds the needle, far enough down that centring row 240 needs a top row other
  // than 1.
  for (int i = 1; i <= 300; ++i) lines += (i == 240 ? QByteArray("the needle") : QByteArray::number(i)) + '\n';
  CompareTexts(lines, lines);
  Search(QStringLiteral("needle"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Grid().Row(), 240);
  // The expected top row comes from CenteredTopRow, the helper used for centring a difference, so
  // both centre the same way.
  EXPECT_EQ(Grid().TopRow(), CenteredTopRow(240, Grid().VisibleRowCount(), Grid().RowCount()));
}

// In a line far taller than the grid, the text found is marked where it stands and its line is
// scrolled into view; closing the bar drops the mark.
TEST_F(FindBarTest, TheTextFoundInALongLineIsMarkedAndScrolledIntoView) {
  QByteArray line;
  // The line grows to at least 200,000 characters of "wordN " tokens; the trailing space in the
  // searched text keeps the match on word20000 itself, and at is its character offset.
  for (int k = 0; line.size() < 200'000; ++k) line += "word" + QByteArray::number(k) + ' ';
  const qsizetype at = line.indexOf("word20000 ");
  // The right line ends in an extra "x", so row 2 differs while both sides still hold the searched
  // text.
  CompareTexts("short\n" + line + "\n", "short\n" + line + "x\n");
  // The query differs from the text only in case, so it matches with match case off; the mark is
  // 10 characters long, the query's length.
  Search(QStringLiteral("WORD20000 "));
  QTest::keyClick(&Field(), Qt::Key_Return);
  ASSERT_EQ(Grid().Row(), 2);
  // Model index row 1 is grid row 2 (the grid's rows count from 1); only the left cell, where the
  // match was selected, carries the grFound range, although the right line holds the same text.
  const QModelIndex cell = Grid().Model().index(1, 1);
  EXPECT_EQ(cell.data(grFound).value<THighlightRange>(), (THighlightRange{qint32(at), 10}));
  EXPECT_FALSE(Grid().Model().index(1, 2).data(grFound).isValid());
  // The line with the text lies in the grid's viewport.
  const int textWidth = Grid().ColWidth(1) - 2 * CellTextMargin - Grid().LineNumberWidth();
  // The top of the wrapped text line holding offset at, in viewport coordinates: the row's
  // position, plus the margin, plus that line's top inside the cell.
  const int lineTop = Grid().rowViewportPosition(1) + CellTextMargin +
                      CellLineTop(Grid().Cells(1, 2), Grid().font(), textWidth, at, Grid().viewport());
  EXPECT_GT(lineTop, 0);
  EXPECT_LT(lineTop + Grid().BaseRowHeight(), Grid().viewport()->height());
  QTest::keyClick(&Field(), Qt::Key_Escape);
  // Closing the bar with Esc drops the grFound range from the cell.
  EXPECT_FALSE(cell.data(grFound).isValid());
}

// Folder comparison shown as a list: main.c differs, readme exists on the left only.
TEST_F(FindBarTest, F3WithoutATextOpensTheBarAndTheFolderViewSearchesItsPaths) {
  Write(QStringLiteral("l/src/main.c"), "x");
  Write(QStringLiteral("l/readme"), "x");
  Write(QStringLiteral("r/src/main.c"), "y");
  ShowFoldersAsAList();
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  // F3 while the field is empty opens the bar and focuses the field instead of searching.
  QTest::keyClick(&Grid(), Qt::Key_F3);
  EXPECT_TRUE(Bar().isVisible());
  EXPECT_TRUE(Field().hasFocus());
  Field().setText(QStringLiteral("MAIN"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  // The folder view searches the relative paths in column 1, ignoring case, so "MAIN" finds
  // "src/main.c".
  EXPECT_EQ(Grid().Cells(1, Grid().Row()), QStringLiteral("src/main.c"));
}

// The bar takes its keys only while its field has the focus.
TEST_F(FindBarTest, TheCellEditorAndCtrlZKeepWorkingWithTheBarOpen) {
  CompareNeedles();
  Search(QStringLiteral("needle"));
  Select(3);
  Grid().SetCol(1);
  // Opening the bar left the focus in its field; it goes back to the grid so F2 opens the cell
  // editor.
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QPlainTextEdit& editor = *Window->CellEditor();
  ASSERT_TRUE(editor.isVisible());
  editor.selectAll();
  QTest::keyClicks(&editor, QStringLiteral("3"));
  QTest::keyClick(&editor, Qt::Key_Return);
  WaitForRows();
  EXPECT_EQ(Workspace().Lines(sdLeft)[2], QStringLiteral("3"));
  // Ctrl+Z sent to the grid runs the window's undo, which restores "three", not an undo in the
  // find field.
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  WaitForRows();
  EXPECT_EQ(Workspace().Lines(sdLeft)[2], QStringLiteral("three"));
  // F3 from inside the editor keeps the typing and moves on.
  Select(3);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  editor.selectAll();
  QTest::keyClicks(&editor, QStringLiteral("needle 3"));
  // F3 inside the editor commits the typing first, then searches.
  QTest::keyClick(&editor, Qt::Key_F3);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(Workspace().Lines(sdLeft)[2], QStringLiteral("needle 3"));
  // The search runs in the rows the edit brings.
  WaitForRows();
  // The search runs on the rows recomputed after the edit: forward from row 3 it finds row 5.
  EXPECT_EQ(Grid().Row(), 5);
  QTest::keyClick(&Grid(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Grid().Row(), 3) << "the rows the edit brought hold the typed needle";
}

class LineNumberFieldTest : public WindowTest {
protected:
  QLabel& Field() { return *Find<QLabel>("lblLineNumbers"); }
};

TEST_F(LineNumberFieldTest, ShowsEachSidesLineOfTheSelectedRow) {
  CompareTexts("1\n2\n3\nL\n5\n", "1\n2x\n3\n5\nR\n");
  ASSERT_EQ(GridTexts(1), QStringList({"1", "2", "3", "L", "5", ""}));
  const QStringList expected{"Left 1 \u00B7 Right 1", "Left 2 \u00B7 Right 2", "Left 3 \u00B7 Right 3",
                             "Left 4 \u00B7 Right \u2013", "Left 5 \u00B7 Right 4", "Left \u2013 \u00B7 Right 5"};
  for (int row = 1; row <= 6; ++row) {
    Grid().SetRow(row);
    EXPECT_EQ(Field().text(), expected[row - 1]) << "row " << row;
  }
  // The first difference is row 2, so the field shows row 2's lines.
  Window->RunCommand([this] { Window->btnFirstDiffClick(); });
  EXPECT_EQ(Field().text(), expected[1]) << "it follows the navigation";
  // Between the status line and the link, covering neither.
  EXPECT_LE(Find<QLabel>("lblStatus")->geometry().right(), Field().x());
  EXPECT_LT(Field().geometry().right(), Find<QLabel>("lbHomepageURL")->x());
  EXPECT_TRUE(Find<QWidget>("pnlBottom")->rect().contains(Field().geometry()));
}

// The field stays empty until a text comparison, and a folder comparison empties it again.
TEST_F(LineNumberFieldTest, IsEmptyBeforeAComparisonAndInTheFolderView) {
  EXPECT_EQ(Field().text(), QString());
  Write(QStringLiteral("l/a.txt"), "x");
  Write(QStringLiteral("r/a.txt"), "yy");
  CompareTexts("a\n", "a\n");
  EXPECT_EQ(Field().text(), QStringLiteral("Left 1 \u00B7 Right 1"));
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  EXPECT_EQ(Field().text(), QString());
}

// Painted renders the strip into an image so tests can read pixel colours.
class OverviewTest : public WindowTest {
protected:
  TDiffOverview& Strip() { return *Find<TDiffOverview>("pnlOverview"); }
  QImage Painted() {
    QImage image(Strip().size(), QImage::Format_RGB32);
    Strip().render(&image);
    return image;
  }
};

// Twelve rows: 3 changed, 6-7 left only, 12 right only.
TEST_F(OverviewTest, MarksEachRunInItsKindsColourBesideTheGrid) {
  CompareTexts("1\n2\n3\n4\n5\nx\ny\n8\n9\n10\n11\n", "1\n2\nthree\n4\n5\n8\n9\n10\n11\nz\n");
  ASSERT_TRUE(Strip().isVisible());
  // Runs count items from 0: row 3 is item 2, rows 6-7 are items 5-6, row 12 is item 11.
  const QList<TOverviewRun>& runs = Strip().Runs();
  ASSERT_EQ(runs.size(), 3);
  EXPECT_EQ((std::tuple{runs[0].First, runs[0].Last, runs[0].Kind}), (std::tuple{2, 2, dkDifferent}));
  EXPECT_EQ((std::tuple{runs[1].First, runs[1].Last, runs[1].Kind}), (std::tuple{5, 6, dkLeftOnly}));
  EXPECT_EQ((std::tuple{runs[2].First, runs[2].Last, runs[2].Kind}), (std::tuple{11, 11, dkRightOnly}));

  // Each mark's middle carries its kind's colour; an equal row's place carries none.
  const QImage image = Painted();
  const QRect area = Strip().MarkArea();
  // The mark area is split into 12 equal bands, one per row, and colourAt samples the centre of an
  // item's band; 5.5 falls between items 5 and 6, inside the left-only run, and item 9 is an equal
  // row.
  const auto colourAt = [&](double item) {
    return QColor(image.pixel(area.center().x(), area.top() + int((item + 0.5) * area.height() / 12)));
  };
  EXPECT_EQ(colourAt(2), Strip().KindColor(dkDifferent));
  EXPECT_EQ(colourAt(5.5), Strip().KindColor(dkLeftOnly));
  EXPECT_EQ(colourAt(11), Strip().KindColor(dkRightOnly));
  EXPECT_NE(colourAt(9), Strip().KindColor(dkDifferent));
  EXPECT_NE(colourAt(9), Strip().KindColor(dkLeftOnly));

  // Beside the grid, as high as its rows, and the right column ends before the scroll bar.
  const QRect grid = Grid().geometry();
  EXPECT_EQ(Strip().x(), grid.right() + 1);
  EXPECT_EQ(Strip().width(), TDiffOverview::StripWidth);
  EXPECT_EQ(Strip().y(), grid.y() + Grid().viewport()->y());
  EXPECT_EQ(Strip().height(), Grid().viewport()->height());
  for (int tick = 0; tick < 3; ++tick) Window->Timer1Timer();
  // The three columns plus a vertical scroll bar must fit inside the grid's frame.
  const int scrollBar = Grid().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_LE(Grid().ColWidth(0) + Grid().ColWidth(1) + Grid().ColWidth(2) + scrollBar,
            Grid().width() - 2 * Grid().frameWidth());
}

TEST_F(OverviewTest, AClickCentresThatPlaceAndTheFrameFollowsTheScrolling) {
  QByteArray left, right;
  // The right side changes every hundredth line, so rows 100, 200, 300 and 400 differ.
  for (int i = 1; i <= 400; ++i) {
    left += QByteArray::number(i) + '\n';
    right += (i % 100 == 0 ? QByteArray("changed") : QByteArray::number(i)) + '\n';
  }
  CompareTexts(left, right);
  const QRect area = Strip().MarkArea();
  // A click three quarters down the mark area; TOverviewScale maps that offset to an item near
  // 300, and the grid row is that item plus 1.
  const int y = area.top() + area.height() * 3 / 4;
  const int item = int(TOverviewScale(400, area.height()).ItemsAt(y - area.top()).first);
  QTest::mouseClick(&Strip(), Qt::LeftButton, {}, QPoint(area.center().x(), y));
  EXPECT_EQ(Grid().Row(), item + 1);
  EXPECT_NEAR(item, 300, 2);
  EXPECT_EQ(Grid().TopRow(), CenteredTopRow(item + 1, Grid().VisibleRowCount(), Grid().RowCount()));

  // The frame over the rows on screen moves with the grid.
  const QImage before = Painted();
  Grid().verticalScrollBar()->setValue(0);
  EXPECT_NE(Painted(), before);
}

TEST_F(OverviewTest, AFolderComparisonWithoutDifferencesHidesIt) {
  EXPECT_FALSE(Strip().isVisible()) << "no comparison yet";
  ShowFoldersAsAList();
  Write(QStringLiteral("l/a.txt"), "x");
  Write(QStringLiteral("r/a.txt"), "x");
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  EXPECT_FALSE(Strip().isVisible());
  const int fullWidth = Grid().width();
  // A new file on the right is a difference, so the strip appears and the grid narrows by exactly
  // StripWidth.
  Write(QStringLiteral("r/b.txt"), "new");
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  EXPECT_TRUE(Strip().isVisible());
  EXPECT_EQ(Grid().width(), fullWidth - TDiffOverview::StripWidth);
  // A text comparison shows it, differences or not.
  CompareTexts("same\n", "same\n");
  EXPECT_TRUE(Strip().isVisible());
  EXPECT_TRUE(Strip().Runs().isEmpty());
}

}  // namespace

namespace {

// Lines unwrapped (View > Wrap Long Lines off, kept for the user): every row one line high, one
// scroll bar for both sides that reaches the end of the longest line, the changed part of a long
// line scrolled into view by the navigation; and Go to Line (Ctrl+G) for a side's line number.
class UnwrappedLinesTest : public WindowTest {};

TEST_F(UnwrappedLinesTest, EachLineIsOneRowAndTheChangeOfALongLineIsScrolledIntoView) {
  // 3000 equal characters put the difference between LEFT and RIGHT far past any window width.
  const QByteArray prefix(3000, 'x');
  CompareTexts("short\n" + prefix + "LEFT tail\nend\n", "short\n" + prefix + "RIGHT tail\nend\n");
  QAction* wrap = Find<QAction>("mmWrapLines");
  ASSERT_TRUE(wrap->isChecked()) << "lines wrap until the user says otherwise";
  EXPECT_GT(Grid().RowHeight(2), Grid().BaseRowHeight());
  auto* scroll = Find<QScrollBar>("sbText");
  // While lines wrap the shared horizontal bar stays hidden; unwrapping shows it.
  EXPECT_TRUE(scroll->isHidden());
  wrap->trigger();
  for (int row = 1; row < Grid().RowCount(); ++row) EXPECT_EQ(Grid().RowHeight(row), Grid().BaseRowHeight()) << row;
  ASSERT_FALSE(scroll->isHidden());
  const int characterWidth = Grid().fontMetrics().horizontalAdvance(QLatin1Char('M'));
  EXPECT_GE(scroll->maximum() + scroll->pageStep(), 3008 * characterWidth) << "the end of the longest line is in reach";
  EXPECT_EQ(scroll->value(), 0);
  // Ctrl+N goes to the changed row, and its changed part (after 3000 x) comes into view.
  QTest::keyClick(&Grid(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Grid().Row(), 2);
  // The x position of character 3000, where the two lines start to differ; after Ctrl+N the scroll
  // must show it and at least four characters past it.
  const int changeX = UnwrappedTextX(Grid().Cells(1, 2), Grid().font(), 3000);
  EXPECT_LE(scroll->value(), changeX);
  EXPECT_GE(scroll->value() + Grid().TextWidth(1), changeX + 4 * characterWidth);
  // Both sides share the one scroll value.
  EXPECT_EQ(Grid().TextScroll(), scroll->value()) << "both sides scroll together";
  // A text found far along a line is scrolled into view as well.
  scroll->setValue(0);
  QTest::keyClick(&Grid(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  Find<QLineEdit>("edtFind")->setText(QStringLiteral("RIGHT"));
  QTest::keyClick(Find<QLineEdit>("edtFind"), Qt::Key_Return);
  // "RIGHT" is only in the right line, so the match selects column 2, and its five characters must
  // be in view.
  const int foundX = UnwrappedTextX(Grid().Cells(2, 2), Grid().font(), 3000);
  EXPECT_EQ(Grid().Col(), 2);
  EXPECT_LE(scroll->value(), foundX);
  EXPECT_GE(scroll->value() + Grid().TextWidth(2), foundX + 5 * characterWidth);

  // Kept for the user: a new window starts unwrapped.
  MakeWindow();
  EXPECT_FALSE(Find<QAction>("mmWrapLines")->isChecked());
  CompareTexts("a\n" + prefix + "\n", "a\n");
  EXPECT_EQ(Grid().RowHeight(2), Grid().BaseRowHeight());
  Find<QAction>("mmWrapLines")->trigger();
  EXPECT_GT(Grid().RowHeight(2), Grid().BaseRowHeight());
  EXPECT_TRUE(Find<QScrollBar>("sbText")->isHidden());
}

TEST_F(UnwrappedLinesTest, CtrlGGoesToALineOfTheSelectedSide) {
  QByteArray left, right;
  for (int line = 1; line <= 200; ++line) {
    left += "line " + QByteArray::number(line) + "\n";
    // The right side keeps 200 minus 66 lines, hence the range 1 to 134.
    if (line % 3 != 0) right += "line " + QByteArray::number(line) + "\n";  // right lacks every third
  }
  CompareTexts(left, right);
  Grid().SetCol(2);
  Ui.NumberAnswers.enqueue(100);
  QTest::keyClick(&Grid(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(Ui.NumberQuestions.size(), 1);
  // The recorded question joins the title, the prompt, the range and a last value with bars.
  EXPECT_EQ(Ui.NumberQuestions[0], QStringLiteral("Go to Line|Line of the right side (1 to 134):|1-134|1"));
  const TDiffItem& item = Workspace().DiffItems()[Grid().Row() - 1];
  EXPECT_EQ(item.RightIndex, 99);
  EXPECT_EQ(Grid().Cells(2, Grid().Row()), QStringLiteral("line 149"));
  EXPECT_GT(Grid().TopRow(), 1) << "the row is centred";
  // On the left side; a cancelled question goes nowhere.
  Grid().SetCol(1);
  Ui.NumberAnswers.enqueue(7);
  QTest::keyClick(&Grid(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Workspace().DiffItems()[Grid().Row() - 1].LeftIndex, 6);
  EXPECT_TRUE(Ui.NumberQuestions[1].startsWith(QStringLiteral("Go to Line|Line of the left side (1 to 200):|1-200|")));
  const int row = Grid().Row();
  // No answer is queued, so the question counts as cancelled: the row stays and nothing beeps.
  QTest::keyClick(&Grid(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Grid().Row(), row);
  EXPECT_EQ(Ui.Beeps, 0);
}

}  // namespace
