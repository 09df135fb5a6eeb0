// Syntax colours in the window: a C file's keyword is painted in the keyword colour, View >
// "Syntax Colours" takes the colours away, and the choice holds after a restart.

#include "support/windowfixture.h"
#include "view/gridmodel.h"
#include "view/theme.h"

#include <QApplication>

namespace {

class SyntaxColoursWindowTest : public WindowTest {
protected:
  // Row 1 holds "return x;" on both sides, an equal row without changed-word marks.
  void CompareCFiles() {
    Compare(Write(QStringLiteral("left.c"), "return x;\nint a = 1;\n"),
            Write(QStringLiteral("right.c"), "return x;\nint a = 2;\n"));
    Ui.Clear();
  }
  QAction* SyntaxEntry() const { return Window->findChild<QAction*>(QStringLiteral("mmSyntaxColours")); }
  // The pixels of the left cell of row 1 near the keyword colour (far nearer it than the text's).
  int KeywordPixels() {
    QCoreApplication::processEvents();
    const QImage shot = Grid().viewport()->grab().toImage();
    const QRect cell = Grid().visualRect(Grid().Model().index(0, 1)) & shot.rect();
    const bool dark = IsDarkPalette(QApplication::palette(&Grid()));
    const QColor keyword = SyntaxColor(ssKeyword, dark);
    const QColor text = QApplication::palette(&Grid()).color(QPalette::Text);
    const auto distance = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        if (distance(pixel, keyword) < 60 && distance(pixel, keyword) * 3 < distance(pixel, text)) ++count;
      }
    return count;
  }
};

TEST_F(SyntaxColoursWindowTest, TheKeywordIsPaintedInItsColourUntilTheColoursAreSwitchedOffAlsoAfterARestart) {
  ASSERT_NE(SyntaxEntry(), nullptr);
  EXPECT_TRUE(SyntaxEntry()->isChecked()) << "on for a new user";
  CompareCFiles();
  const TSyntaxTokens tokens = Grid().Model().data(Grid().Model().index(0, 1), grSyntax).value<TSyntaxTokens>();
  EXPECT_TRUE(tokens.contains(TSyntaxToken{0, 6, ssKeyword}));
  EXPECT_GT(KeywordPixels(), 5);

  SyntaxEntry()->trigger();
  EXPECT_FALSE(SyntaxEntry()->isChecked());
  EXPECT_EQ(KeywordPixels(), 0);

  MakeWindow();
  EXPECT_FALSE(SyntaxEntry()->isChecked());
  CompareCFiles();
  EXPECT_EQ(KeywordPixels(), 0);

  // Back on, for the other tests of this process.
  SyntaxEntry()->trigger();
  EXPECT_GT(KeywordPixels(), 5);
}

}  // namespace
