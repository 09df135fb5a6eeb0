// The grid as the user sees it: the real window offscreen, its screen read back pixel by pixel.

#include "settings/settingswindowfixture.h"
#include "view/celltext.h"
#include "view/colorvalue.h"
#include "view/gridmodel.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

#include <functional>

namespace {

// Text is drawn in the window-text colour, far darker than any row colour or grid line.
bool HasInk(const QImage& image, const QRect& area) {
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (qGray(image.pixel(x, y)) < 96) return true;
  return false;
}

bool HasColour(const QImage& image, const QRect& area, const QColor& colour) {
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

const QColor DifferentText = ColorFromValue(clDefaultDifferentText, QPalette());

// Lines as a user writes them: changed ones spread over the whole first screen, long ones that
// wrap, descenders and underscores at the bottom of the wrapped lines.
struct TSides {
  QByteArray Left;
  QByteArray Right;
};

TSides SourceFiles() {
  TSides sides;
  for (int i = 0; i < 60; ++i) {
    const QByteArray n = QByteArray::number(i);
    QByteArray line = "line_" + n + " = wrap(text, width=70)  # gyp\n";
    if (i % 7 == 3)
      line = "    # The fix_sentence_endings option, when true, makes the wrapper look for sentence endings "
             "and relies on the %-style Start = position of the punctuation, line_" + n + " qvp\n";
    sides.Left += line;
    sides.Right += i % 3 == 1 ? QByteArray(line).replace("wrap", "fill").replace("relies", "leans") : line;
  }
  return sides;
}

class GridWindowTest : public SettingsWindowTest {
protected:
  // What the window shows on the screen.
  QImage Screen() {
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(Window->winId()).toImage();
  }
  // A cell's rectangle in the window.
  QRect CellInWindow(int col, int row) {
    const QRect cell = Grid().CellRect(col, row);
    return QRect(Grid().mapTo(Window.get(), cell.topLeft()), cell.size());
  }
  TCellTextLines Lines(int col, int row) {
    return MeasureCellText(Grid().Cells(col, row), Grid().font(),
                           Grid().ColWidth(col) - 2 * CellTextMargin - Grid().LineNumberWidth());
  }
  // Every row is as high as the taller of its cells' laid-out text plus the margins, and at
  // least one line of the grid font.
  void ExpectRowHeightsFollowTheText() {
    const int base = QFontMetrics(Grid().font()).size(Qt::TextSingleLine, QStringLiteral("Wg")).height() + 4;
    EXPECT_EQ(Grid().BaseRowHeight(), base);
    for (int row = 1; row < Grid().RowCount(); ++row) {
      int expected = base;
      for (int col = 1; col <= 2; ++col)
        if (!Grid().Cells(col, row).isEmpty()) expected = std::max(expected, Lines(col, row).Height + 4);
      ASSERT_EQ(Grid().RowHeight(row), expected) << "row " << row;
    }
  }
  // Every line of every text cell that the screen shows whole has ink on it.
  void ExpectEveryVisibleLinePainted() {
    const QImage screen = Screen();
    const int top = Grid().TopRow();
    ASSERT_GT(Grid().VisibleRowCount(), 5);
    for (int row = top; row < top + Grid().VisibleRowCount(); ++row)
      for (int col = 1; col <= 2; ++col) {
        const QRect cell = CellInWindow(col, row);
        const TCellTextLines lines = Lines(col, row);
        const int textLeft = cell.left() + Grid().LineNumberWidth() + 3;
        for (int line = 0; line < lines.Count; ++line) {
          const int lineTop = cell.top() + 2 + lines.Height * line / lines.Count;
          EXPECT_TRUE(HasInk(screen, QRect(textLeft, lineTop, cell.right() - 3 - textLeft, lines.Height / lines.Count)))
              << "row " << row << " column " << col << " line " << line;
        }
      }
  }
};

// At the window's first-start size the lowest rows of the screen were painted as empty bands.
TEST_F(GridWindowTest, EveryRowOfTheFirstScreenShowsAllItsLines) {
  const TSides sides = SourceFiles();
  CompareTexts(sides.Left, sides.Right);
  Settle();
  ASSERT_EQ(Window->centralWidget()->width(), 1138);
  ExpectRowHeightsFollowTheText();
  ExpectEveryVisibleLinePainted();
}

// After a 16 pt font every row, blank ones included, is measured in it.
TEST_F(GridWindowTest, RowHeightsFollowAFontChange) {
  const TSides sides = SourceFiles();
  CompareTexts(sides.Left + "\n\n", sides.Right + "\n\n");
  Settle();
  const int smallBase = Grid().BaseRowHeight();
  Grid().SetTopRow(11);
  Ui.FontAnswer = QFont(QStringLiteral("Liberation Mono"), 16);
  OpenSettings([](TfrmSettings& frm) {
    Click(frm.btnChangeFont);
    Click(frm.Button1);
  });
  WaitForRows();
  Settle();
  ASSERT_EQ(Grid().font().pointSize(), 16);
  EXPECT_GT(Grid().BaseRowHeight(), smallBase);
  EXPECT_EQ(Grid().RowHeight(Grid().RowCount() - 1), Grid().BaseRowHeight()) << "a blank row";
  EXPECT_EQ(Grid().TopRow(), 11) << "the rows on the screen stay there";
  ExpectRowHeightsFollowTheText();
  ExpectEveryVisibleLinePainted();
}

// A header keeps room for the most rows it ever held. After a comparison of more than a million
// rows, a small one gets a fresh header that shows and measures its rows like the first did.
TEST_F(GridWindowTest, ASmallComparisonAfterAHugeOneGetsAFreshRowHeader) {
  const QByteArray million = QByteArray("x\n").repeated(1 << 20);
  CompareTexts(million, million + "y\n");
  Settle();
  ASSERT_GT(Grid().RowCount(), 1 << 20);
  const QHeaderView* huge = Grid().verticalHeader();
  const TSides sides = SourceFiles();
  CompareTexts(sides.Left, sides.Right);
  Settle();
  EXPECT_NE(Grid().verticalHeader(), huge);
  EXPECT_FALSE(Grid().verticalHeader()->isVisible());
  // Rows not shown yet are a base row high until they are measured.
  const int last = Grid().RowCount() - 1;
  ASSERT_GT(last, Grid().TopRow() + Grid().VisibleRowCount());
  EXPECT_EQ(Grid().verticalHeader()->sectionSize(last - 1), Grid().BaseRowHeight());
  ExpectRowHeightsFollowTheText();
  ExpectEveryVisibleLinePainted();
}

// A change measures the rows it wrote; every other row keeps its height only while that is still
// the height its text needs: a row sized by hand, or columns resized without measuring, make the
// next change measure them all.
TEST_F(GridWindowTest, AfterEveryChangeEveryRowHasTheHeightOfItsText) {
  const TSides sides = SourceFiles();
  CompareTexts(sides.Left, sides.Right);
  Settle();
  Grid().SetTopRow(20);
  Grid().SetRow(25);
  const QString longLine = Workspace().Lines(sdLeft)[10];
  const std::function<void()> changes[] = {
      [&] { Workspace().CommitLineEdit(sdLeft, 5, longLine); },   // a row grows
      [&] { Workspace().CommitLineEdit(sdLeft, 10, "short"); },  // one shrinks
      [&] { Workspace().CopyBlock(sdLeft, sdRight, 1); },                  // a changed line goes
      [&] {
        Grid().SetRowHeight(40, 3);
        Workspace().CommitLineEdit(sdRight, 2, "x");
      },
      [&] {
        Grid().SetColWidth(1, Grid().ColWidth(1) - 150);
        Workspace().CommitLineEdit(sdRight, 3, "y");
      },
      [&] {
        Workspace().Undo();
      },
  };
  int change = 0;
  for (const auto& makeChange : changes) {
    SCOPED_TRACE(++change);
    makeChange();
    WaitForRows();
    ExpectRowHeightsFollowTheText();
    EXPECT_EQ(Grid().TopRow(), 20);
    EXPECT_EQ(Grid().Row(), 25);
  }
}

// Each side's cells show that side's line numbers before the text, fainter than the text; a row
// where the side has no line shows none there.
TEST_F(GridWindowTest, EachSideNumbersItsOwnLinesBesideTheText) {
  const QByteArray common = "same\nnext\nand\nso\non\nto\nthe\nend\n";
  CompareTexts("only left\n" + common, common + "only right\n");
  Settle();
  Grid().SetRow(5);  // the current row's frame away from the rows looked at
  const int gutter = Grid().LineNumberWidth();
  ASSERT_GT(gutter, 0);
  const struct {
    int Row;
    QVariant Left;
    QVariant Right;
  } rows[] = {{1, 1, {}}, {2, 2, 1}, {3, 3, 2}, {10, {}, 9}};
  const QImage screen = Screen();
  for (const auto& r : rows) {
    for (const auto& [col, number] : {std::pair{1, r.Left}, std::pair{2, r.Right}}) {
      EXPECT_EQ(Grid().model()->index(r.Row - 1, col).data(grLineNumber), number) << r.Row << " " << col;
      const QRect cell = CellInWindow(col, r.Row);
      const QRect numbers(cell.left() + 1, cell.top() + 2, gutter - 2, cell.height() - 4);
      const QColor background = screen.pixelColor(cell.right() - 2, cell.bottom() - 2);
      bool drawn = false;
      for (int y = numbers.top(); y <= numbers.bottom(); ++y)
        for (int x = numbers.left(); x <= numbers.right(); ++x) drawn = drawn || screen.pixelColor(x, y) != background;
      EXPECT_EQ(drawn, number.isValid()) << "row " << r.Row << " column " << col;
      EXPECT_FALSE(HasInk(screen, numbers)) << "row " << r.Row << " column " << col << ": fainter than the text";
      const QRect text(numbers.right() + 2, numbers.top(), cell.right() - numbers.right() - 4, numbers.height());
      EXPECT_EQ(HasInk(screen, text), number.isValid()) << "row " << r.Row << " column " << col << ": the text after them";
    }
  }
}

TEST_F(GridWindowTest, TheNewerFileCarriesTheBadgeAndAFileNamedNotesNewIsShownWhole) {
  const QDateTime earlier = QDateTime::currentDateTime().addDays(-2);
  const auto writeAt = [this](const QString& name, const QByteArray& content, const QDateTime& time) {
    QFile file(Write(name, content));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
  };
  writeAt(QStringLiteral("l/notes new"), "same", earlier);
  writeAt(QStringLiteral("r/notes new"), "same", earlier);
  writeAt(QStringLiteral("l/report.txt"), "short", earlier);
  writeAt(QStringLiteral("r/report.txt"), "longer text", earlier.addSecs(60));
  ShowFoldersAsAList();
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  Settle();
  ASSERT_EQ(Grid().RowCount(), 3);
  EXPECT_EQ(Grid().Cells(1, 1), QStringLiteral("notes new"));
  EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("notes new"));
  EXPECT_EQ(Grid().Cells(2, 2), QStringLiteral("report.txt"));
  const QImage screen = Screen();
  EXPECT_FALSE(HasColour(screen, CellInWindow(1, 1), DifferentText));
  EXPECT_FALSE(HasColour(screen, CellInWindow(2, 1), DifferentText));
  EXPECT_FALSE(HasColour(screen, CellInWindow(1, 2), DifferentText));
  EXPECT_TRUE(HasColour(screen, CellInWindow(2, 2), DifferentText)) << "the badge of the newer file";
  // "notes new" is drawn whole: as wide as the same text painted alone.
  const QRect cell = CellInWindow(1, 1);
  const int textRight = cell.left() + 2 + QFontMetrics(Grid().font()).horizontalAdvance(QStringLiteral("notes new"));
  EXPECT_TRUE(HasInk(screen, QRect(textRight - 8, cell.top() + 2, 8, cell.height() - 4))) << "the last letter";
}

}  // namespace
