#pragma once
// A cell's text as the grid shows it: word-wrapped into the cell's width, a word wider than the
// width broken where the width ends, a tab taken as a blank and an ampersand as a plain
// character. Painting and row heights both lay the text out here, so a row is exactly as tall as
// the lines it paints and no character of a line is ever left out.

#include "diff/highlightranges.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <limits>

// Room between a cell's border and its text, on each side.
inline constexpr int CellTextMargin = 2;

// The tallest text a cell stands for: a row of the toolkit's table is at most 1,048,575 pixels
// high. A taller text (a line of millions of characters) is painted in a cell of this height
// scrolled through faster: the part shown follows the part of the cell in view, from the first
// line when the cell's top is in view to the last line when its bottom is.
inline constexpr int MaxCellTextHeight = 1'048'575 - 2 * CellTextMargin;

// The colour of a byte that did not decode, shown as the replacement character.
inline const QColor KeptByteColour{0xC0, 0x00, 0x30};

// The lines of a laid-out text: how many, and how high they are together in pixels.
struct TCellTextLines {
  int Count = 0;
  int Height = 0;
  friend bool operator==(const TCellTextLines&, const TCellTextLines&) = default;
};

// Prepares a layout of the text in the font (for the paint device, when one is given).
void SetUpCellLayout(QTextLayout& layout, const QString& text, const QFont& font, QPaintDevice* device = nullptr);

// Lays the prepared text out in lines `width` pixels wide, stacked from y = 0; stops after the
// first line that reaches down to `stopAt`.
TCellTextLines LayOutCellLines(QTextLayout& layout, int width, qreal stopAt = std::numeric_limits<qreal>::max());

// The lines of the text laid out `width` pixels wide.
TCellTextLines MeasureCellText(const QString& text, const QFont& font, int width);

// Texts longer than this are laid out a stretch at a time, and only the lines that are painted
// are drawn: a line of a megabyte paints as fast as a screen of short ones. Where the lines of
// such a text start is kept for the few texts measured or painted last. Plain ASCII in a
// fixed-pitch font is not laid out at all: its lines are retraced by arithmetic
// (view/asciiwrap.h).
inline constexpr qsizetype LongCellText = 10'000;

// Where the top of a view `view` pixels high must be, from the top of a cell's text, to show the
// text from `textTop` on, in a cell that shows `shown` pixels of a text `height` pixels high:
// the inverse of how a text taller than its cell is painted (MaxCellTextHeight).
int ViewTopForText(int textTop, int shown, int height, int view);

// The lines of a long text laid out `width` pixels wide, found as painting finds them (and kept
// for it while the text is painted).
TCellTextLines LongCellTextLines(const QString& text, const QFont& font, int width);

// A range of a cell's text painted on a background of its own (a found text).
struct TMarkedRange {
  THighlightRange Range;
  QColor Background;
};

// A range of a cell's text written in a colour of its own (a syntax colour).
struct TColouredRange {
  qint32 Start = 0;
  qint32 Len = 0;
  QColor Colour;
};
using TColouredRanges = QList<TColouredRange>;

// Paints the text into the cell (inside the margin) in the painter's font and pen, the coloured
// ranges in their colours, with the ranges on the highlight background and the marked range
// (when its length is not 0) on its own. A text longer than LongCellText is written in the pen
// alone.
// Lines wholly outside `visible` (painter coordinates) are not drawn, and none is laid out below
// it. Returns the lines laid out.
TCellTextLines PaintCellText(QPainter& painter, const QRect& cell, const QString& text, const THighlightRanges& ranges,
                             const QColor& highlightBackground, const QRectF& visible, const TMarkedRange& marked = {},
                             const TColouredRanges& coloured = {});

// Paints the text on one line, without wrapping, shifted `scroll` pixels to the left; the ranges,
// the marked range and the coloured ranges as PaintCellText paints them. Of a long text only the characters in view are
// laid out (found by the width of a character of the font, which is exact in a fixed-pitch font).
void PaintUnwrappedCellText(QPainter& painter, const QRect& cell, const QString& text, const THighlightRanges& ranges,
                            const QColor& highlightBackground, int scroll, const TMarkedRange& marked = {},
                            const TColouredRanges& coloured = {});
// Where the character at `offset` starts on the unwrapped line, in pixels from its start.
int UnwrappedTextX(const QString& text, const QFont& font, qsizetype offset);
// The pixels a line of `characters` characters takes unwrapped in a fixed-pitch font (counting
// the bytes of its UTF-8 gives room enough for wide characters too): for the scroll range.
int UnwrappedWidthOf(qsizetype characters, const QFont& font);

// The top of the line that holds the character at `offset`, from the top of the text, with the
// text laid out `width` pixels wide in the font (for the paint device, when one is given).
int CellLineTop(const QString& text, const QFont& font, int width, qsizetype offset, QPaintDevice* device = nullptr);
