#pragma once
// Row heights of the grid: a row is as tall as the lines its text cells paint, plus the margins,
// and never lower than the base row height of the grid font. Lines are counted by the layout that
// paints them (view/celltext.h); plain ASCII in a fixed-pitch font is retraced by arithmetic
// instead (view/asciiwrap.h). A long text is measured the way it is painted, a stretch at a time,
// and its lines are kept for the paint.

#include "view/asciiwrap.h"
#include "view/celltext.h"

#include <QCache>
#include <QFont>
#include <QString>

class TRowHeightMeasurer {
public:
  explicit TRowHeightMeasurer(const QFont& font);

  // The text height of "Wg" plus the margins: the lowest height of a data row.
  int BaseRowHeight() const { return FBaseRowHeight; }
  // The lines of the text as a cell paints them in a box `boxWidth` pixels wide.
  TCellTextLines CellLines(const QString& text, int boxWidth);
  int CellHeight(const QString& text, int boxWidth) { return CellLines(text, boxWidth).Height; }
  // The height of a grid row from its two text cells and the widths of the boxes their texts
  // are laid out in.
  int RowHeight(const QString& leftText, const QString& rightText, int leftBoxWidth, int rightBoxWidth);

private:
  struct TCacheKey {
    QString Text;
    int Width;
    friend bool operator==(const TCacheKey&, const TCacheKey&) = default;
    friend size_t qHash(const TCacheKey& key, size_t seed = 0) { return qHashMulti(seed, key.Text, key.Width); }
  };

  int CellRowHeight(const QString& text, int boxWidth);

  QFont FFont;
  int FBaseRowHeight = 0;
  TAsciiWrap FWrap;
  TCellTextLines FOneLine;  // one line of plain ASCII: most cells
  QCache<TCacheKey, TCellTextLines> FCache;
};
