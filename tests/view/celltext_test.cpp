// Cells painted offscreen as the grid paints them, and measured as the grid measures them.

#include "view/celltext.h"
#include "diff/highlightranges.h"
#include "view/rowheights.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

void PrintTo(const TCellTextLines& lines, std::ostream* os);

namespace {

const QColor Paper(Qt::white);
const QColor Ink(Qt::black);
const QColor Marker(255, 255, 0);

QFont Font(const char* family, int points) {
  QFont font(QString::fromLatin1(family));
  font.setPointSize(points);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(Qt::gray));
  return image;
}

struct TPainted {
  QImage Image;
  TCellTextLines Lines;
};

// Paints one cell at the top left of an image that may be taller than the cell.
TPainted PaintCell(const QFont& font, const QSize& cell, const QString& text, const THighlightRanges& ranges,
                   int imageHeight = 0) {
  QImage image = Blank(cell.width(), std::max(imageHeight, cell.height()));
  QPainter painter(&image);
  painter.setFont(font);
  painter.fillRect(QRect(QPoint(0, 0), cell), Paper);
  painter.setPen(Ink);
  const TCellTextLines lines = PaintCellText(painter, QRect(QPoint(0, 0), cell), text, ranges, Marker, image.rect());
  return {image, lines};
}

// The rectangle holding every pixel of the given colour; empty when there is none.
QRect PixelsOf(const QImage& image, const QColor& colour) {
  QRect found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) found |= QRect(x, y, 1, 1);
  return found;
}

bool HasInk(const QImage& image, const QRect& area) {
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

// ---- What a row shows against what it was measured for ---------------------------------------

QString LongChangedLine() {
  return QStringLiteral(
      "    # The fix_sentence_endings option, when true, makes the wrapper look for sentence endings followed by "
      "a single space and replaces them with two spaces; this is crude and relies on the %-style Start = position "
      "of the punctuation and a lowercase letter before it, so it misses many endings but never adds a false one "
      "at the end_of_text marker.");
}

struct TLineCase {
  const char* Name;
  QString Text;
  QString Other;  // the other side's line: the ranges come from the two
};

std::vector<TLineCase> HardLines() {
  QString blanks = QStringLiteral("a") + QString(70, u' ') + QStringLiteral("b   c") + QString(9, u' ');
  return {
      {"Descenders", "fix_sentence_endings gyp qvp", "fix_sentence_ending gyp qvp"},
      {"LongChangedLine", LongChangedLine(), QString(LongChangedLine()).replace("crude", "rough")},
      {"LongWordWithoutBlanks", "-DCMAKE_CXX_FLAGS=-O2_-g_-fno-omit-frame-pointer_CompilerFlag_" + QString(90, u'x'),
       "-DCMAKE_CXX_FLAGS=-O3_CompilerFlag"},
      {"WordsThenALongWord", "set flags " + QString(120, u'W') + " end", "set flags end"},
      {"Tabs", "\tif (a)\t\t{ b = c;\t}\t// \t tabbed\tcomment\twith\ttabs\tall\tthe\tway\talong", "\tif (a) { b = c; }"},
      {"RunsOfBlanks", blanks, "a b c"},
      {"Ampersands", "a && b & c &amp; d && e && f && g && h && i && j && k && l && m && n", "a && b"},
      {"Cjk", QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0").repeated(9) +
                  " mixed with ascii words " + QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87").repeated(12),
       QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")},
      {"CombiningMarks", QString::fromUtf8("e\xCC\x81t\xCC\x88" "a\xCC\x8A ").repeated(30), "plain"},
      {"SurrogatePairs", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9D\x90\x80 ").repeated(25) +
                             QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40),
       QString::fromUtf8("\xF0\x9F\x98\x80")},
      {"HighlightEndsInsideAWord", "prefix_alpha_beta_gamma_delta_epsilon_zeta_eta_theta_iota_kappa_lambda_mu",
       "prefix_alpha_beta_gamma"},
      {"RightToLeft", QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world ").repeated(12) + "end",
       QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")},
  };
}

struct TFontCase {
  const char* Family;
  int Points;
};

class MeasuredCell : public ::testing::TestWithParam<TFontCase> {
protected:
  QFont GridFont = Font(GetParam().Family, GetParam().Points);
};

// Every line of the table, at column widths from narrow to wide, highlighted and plain: the row
// the grid measures holds every line the cell paints, and nothing is painted below it.
TEST_P(MeasuredCell, RowHoldsEveryPaintedLine) {
  TRowHeightMeasurer measurer(GridFont);
  for (const TLineCase& line : HardLines()) {
    const THighlightRanges ranges = ComputeHighlightRanges(line.Text, line.Other, false);
    for (int columnWidth : {37, 90, 161, 300, 432, 518, 573, 1000}) {
      const int boxWidth = columnWidth - 2 * CellTextMargin;
      const int rowHeight = measurer.RowHeight(line.Text, QString(), boxWidth, boxWidth);
      const TCellTextLines measured = measurer.CellLines(line.Text, boxWidth);
      const QString where = QStringLiteral("%1 in a column %2 wide").arg(line.Name).arg(columnWidth);
      for (const THighlightRanges& marks : {ranges, THighlightRanges()}) {
        // The cell drawn taller than the row, so that nothing clips it at the row's bottom: no ink
        // may fall below the row.
        const TPainted painted = PaintCell(GridFont, QSize(columnWidth, rowHeight + 60), line.Text, marks);
        ASSERT_EQ(painted.Lines, measured) << where.toStdString();
        EXPECT_EQ(rowHeight, std::max(measurer.BaseRowHeight(), painted.Lines.Height + 2 * CellTextMargin))
            << where.toStdString();
        EXPECT_FALSE(HasInk(painted.Image, QRect(0, rowHeight, columnWidth, 60))) << where.toStdString();
        // The last line shows.
        const int lastLineTop = CellTextMargin + painted.Lines.Height * (painted.Lines.Count - 1) / painted.Lines.Count;
        EXPECT_TRUE(HasInk(painted.Image, QRect(0, lastLineTop, columnWidth, rowHeight - lastLineTop)))
            << where.toStdString();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, MeasuredCell,
                         ::testing::Values(TFontCase{"Courier New", 11}, TFontCase{"Liberation Mono", 16},
                                           TFontCase{"DejaVu Sans", 9}, TFontCase{"Liberation Serif", 14}),
                         [](const auto& info) {
                           QString name = QStringLiteral("%1_%2").arg(info.param.Family).arg(info.param.Points);
                           return name.replace(u' ', u'_').toStdString();
                         });

// ---- The highlight --------------------------------------------------------------------------

class CellPainting : public ::testing::Test {
protected:
  QFont GridFont = [] {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(15);
    return font;
  }();
  qreal Advance = QFontMetricsF(GridFont).horizontalAdvance(u'M');
  int LineHeight = MeasureCellText(QStringLiteral("x"), GridFont, 1000).Height;

  QImage Paint(const QSize& size, const QString& text, const THighlightRanges& ranges) {
    return PaintCell(GridFont, size, text, ranges).Image;
  }
  // The marker's horizontal extent over `count` characters from `first`, on line `line`.
  QRect MarkerOver(int first, int count, int line = 0) const {
    return QRect(2 + qRound(first * Advance), 2 + line * LineHeight, qRound(count * Advance), LineHeight);
  }
};

TEST_F(CellPainting, MarkerOnlyBehindTheHighlightedRun) {
  const QImage image = Paint(QSize(300, 40), "foo bar baz", {{4, 3}});
  const QRect marker = PixelsOf(image, Marker);
  EXPECT_NEAR(marker.left(), MarkerOver(4, 3).left(), 1);
  EXPECT_NEAR(marker.right(), MarkerOver(4, 3).right(), 1);
  EXPECT_EQ(marker.top(), 2);
  EXPECT_TRUE(HasInk(image, QRect(2, 2, qRound(3 * Advance), LineHeight)));  // the unmarked "foo"
  EXPECT_TRUE(HasInk(image, marker));                                        // "bar" on the marker
}

TEST_F(CellPainting, WordMovedToTheNextLineCarriesItsMarker) {
  // Room for five characters: "foo " stays on the first line, "bar" starts the second.
  const QImage image = Paint(QSize(4 + qCeil(5 * Advance), 2 * LineHeight + 4), "foo bar", {{4, 3}});
  const QRect marker = PixelsOf(image, Marker);
  EXPECT_NEAR(marker.left(), 2, 1);
  EXPECT_GE(marker.top(), 2 + LineHeight - 1);
  EXPECT_NEAR(marker.width(), 3 * Advance, 1);
}

TEST_F(CellPainting, HighlightEndingInsideAWordMarksOnlyItsPart) {
  const QImage image = Paint(QSize(400, 40), "abcdefgh", {{0, 3}});
  const QRect marker = PixelsOf(image, Marker);
  EXPECT_NEAR(marker.right(), 2 + 3 * Advance, 1);
  EXPECT_TRUE(HasInk(image, QRect(qCeil(2 + 4 * Advance), 2, qRound(4 * Advance), LineHeight)));
}

TEST_F(CellPainting, TinyOrEmptyCellShowsOnlyTheBackground) {
  for (const QSize size : {QSize(6, 40), QSize(40, 6), QSize(4, 4)}) {
    const QImage image = Paint(size, "text", {{0, 4}});
    EXPECT_EQ(PixelsOf(image, Paper), image.rect()) << size.width() << "x" << size.height();
  }
  const QImage image = Paint(QSize(100, 30), "", {{0, 4}});
  EXPECT_EQ(PixelsOf(image, Paper), image.rect());
}

// The toolkit's own single-line drawing without mnemonics or tab expansion, as the reference.
TEST_F(CellPainting, AmpersandAndTabAreDrawnAsPlainCharacters) {
  for (const QString& text : {QStringLiteral("a&b"), QStringLiteral("&&x&"), QStringLiteral("x\ty")}) {
    const QImage image = Paint(QSize(200, 30), text, {});
    QImage reference = Blank(200, 30);
    QPainter painter(&reference);
    painter.setFont(GridFont);
    painter.fillRect(reference.rect(), Paper);
    painter.setPen(Ink);
    painter.drawText(QRect(2, 2, 196, 26), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.end();
    EXPECT_EQ(image, reference) << text.toStdString();
  }
  const QImage ampersand = Paint(QSize(200, 30), "a&b", {});
  EXPECT_TRUE(HasInk(ampersand, QRect(qCeil(2 + 2 * Advance), 2, qFloor(Advance), LineHeight)));  // "b" third
}

// A byte that did not decode is shown as the replacement character in a colour of its own; the
// second half of a character above U+FFFF, though in the same range of code units, is no such byte.
TEST_F(CellPainting, AByteThatDidNotDecodeIsMarkedInItsOwnColour) {
  const QImage marked = Paint(QSize(200, 30), QStringLiteral(u"caf\xDCE9"), {});
  EXPECT_FALSE(PixelsOf(marked, KeptByteColour).isEmpty());
  EXPECT_GE(PixelsOf(marked, KeptByteColour).left(), qFloor(2 + 3 * Advance) - 1);
  const QImage pair = Paint(QSize(200, 30), QStringLiteral(u"caf\U00010080"), {});
  EXPECT_TRUE(PixelsOf(pair, KeptByteColour).isEmpty());
}

QString NumberedWords(int length) {
  QString text;
  for (int k = 0; text.size() < length; ++k) text += QStringLiteral("w%1 ").arg(k);
  return text.left(length);
}

// Paints a tall cell through a window of the image: the image shows rows [top, top + height)
// of the cell; only that window is visible to the painter.
QImage PaintWindow(const QFont& font, const QString& text, int cellHeight, int top, int height) {
  QImage image = Blank(300, height);
  QPainter painter(&image);
  painter.setFont(font);
  painter.translate(0, -top);
  painter.fillRect(QRect(0, 0, 300, cellHeight), Paper);
  painter.setPen(Ink);
  PaintCellText(painter, QRect(0, 0, 300, cellHeight), text, {{5, 40}, {3000, 9000}}, Marker,
                QRectF(0, top, 300, height));
  return image;
}

TEST_F(CellPainting, OnlyTheVisiblePartIsDrawnAndItIsWhatTheWholeShows) {
  const QString text = NumberedWords(20'000);
  const QImage whole = PaintWindow(GridFont, text, 100'000, 0, 3100);
  const QImage window = PaintWindow(GridFont, text, 100'000, 3000, 100);
  EXPECT_EQ(window, whole.copy(0, 3000, 300, 100));
  EXPECT_TRUE(HasInk(window, window.rect()));
}

// A long text is laid out a stretch at a time: what is painted is what the layout of the whole
// text paints, marks included.
TEST_F(CellPainting, ALongTextPaintsAsTheLayoutOfTheWholeText) {
  const QString text = NumberedWords(3 * LongCellText);
  ASSERT_GT(text.size(), LongCellText);
  for (int top : {0, 1500, 6000}) {
    const QImage painted = PaintWindow(GridFont, text, 100'000, top, 200);
    QImage whole = Blank(300, 200);
    QPainter painter(&whole);
    painter.setFont(GridFont);
    painter.translate(0, -top);
    painter.fillRect(QRect(0, 0, 300, 100'000), Paper);
    painter.setPen(Ink);
    QTextLayout layout;
    SetUpCellLayout(layout, text, GridFont, &whole);
    LayOutCellLines(layout, 300 - 2 * CellTextMargin);
    const QPointF origin(CellTextMargin, CellTextMargin);
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      for (const THighlightRange range : {THighlightRange{5, 40}, THighlightRange{3000, 9000}}) {
        const int from = std::max(range.Start, line.textStart());
        const int to = std::min(range.Start + range.Len, line.textStart() + line.textLength());
        if (from >= to) continue;
        const qreal x1 = line.cursorToX(from), x2 = line.cursorToX(to);
        painter.fillRect(QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, line.height()), Marker);
      }
    }
    layout.draw(&painter, origin);
    painter.end();
    EXPECT_EQ(painted, whole) << "window at " << top;
    EXPECT_TRUE(HasInk(painted, painted.rect()));
  }
}

// A text taller than a row can be is painted in a cell of the tallest height, scrolled through
// faster: its first lines show at the cell's top and its last lines at the cell's bottom, as in a
// cell as tall as the text; the view that ViewTopForText gives shows the line asked for.
TEST_F(CellPainting, TextTallerThanTheTallestCellShowsItsStartAndItsEnd) {
  const QString text = NumberedWords(2'500'000);
  const int shown = MaxCellTextHeight + 2 * CellTextMargin;
  const int height = LongCellTextLines(text, GridFont, 300 - 2 * CellTextMargin).Height;
  ASSERT_GT(height, MaxCellTextHeight);
  const int whole = height + 2 * CellTextMargin;
  EXPECT_EQ(PaintWindow(GridFont, text, shown, 0, 100), PaintWindow(GridFont, text, whole, 0, 100));
  const QImage end = PaintWindow(GridFont, text, shown, shown - 100, 100);
  EXPECT_EQ(end, PaintWindow(GridFont, text, whole, whole - 100, 100));
  EXPECT_TRUE(HasInk(end, end.rect()));
  // The line that holds the middle character, asked for at the top of a view of 100 pixels.
  const int lineTop = CellLineTop(text, GridFont, 300 - 2 * CellTextMargin, text.size() / 2);
  const int viewTop = CellTextMargin + ViewTopForText(lineTop, MaxCellTextHeight, height, 100);
  const QImage middle = PaintWindow(GridFont, text, shown, viewTop, 100);
  const QImage line = PaintWindow(GridFont, text, whole, CellTextMargin + lineTop, 100);
  // Where the view lands, within a pixel or two, the line is painted as at its own place.
  bool found = false;
  for (int shift = -3; shift <= 3 && !found; ++shift)
    found = middle.copy(0, 20, 300, 40) == PaintWindow(GridFont, text, whole, CellTextMargin + lineTop + shift, 100).copy(0, 20, 300, 40);
  EXPECT_TRUE(found);
  EXPECT_TRUE(HasInk(line, line.rect()));
}

TEST_F(CellPainting, VeryLongLinePaintsItsVisiblePart) {
  const QString text = NumberedWords(200'000);
  const QImage window = PaintWindow(GridFont, text, 1'000'000, 50'000, 100);
  const QImage larger = PaintWindow(GridFont, text, 1'000'000, 49'900, 300);
  EXPECT_EQ(window, larger.copy(0, 100, 300, 100));
  EXPECT_TRUE(HasInk(window, window.rect()));
}

}  // namespace
