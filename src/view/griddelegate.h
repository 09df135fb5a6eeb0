#pragma once
// Paints the grid from its model: every data cell (the row's colour by kind, the wrapped text with
// its changed words marked, the "new" badge of a newer file, the frame around the current row)
// and the header band.

#include "syntax/syntaxhighlighter.h"
#include "view/celltext.h"
#include "view/colorvalue.h"

#include <QFontMetrics>
#include <QStyledItemDelegate>

class QTableView;

// The colours of the rows by kind, of the differing text inside a changed line, and of the text,
// as the settings keep them (view/theme.h shows them in the light or the dark look).
struct TGridColors {
  TColorValue AddedLines = clDefaultAddedLines;
  TColorValue RemovedLines = clDefaultRemovedLines;
  TColorValue ChangedLines = clDefaultChangedLines;
  TColorValue DifferentText = clDefaultDifferentText;
  TColorValue EqualLines = clWindow;
  TColorValue Text = clWindowText;
  TColorValue MovedLines = clDefaultMovedLines;
  friend bool operator==(const TGridColors&, const TGridColors&) = default;
};

// The tokens in the syntax colours of the light or the dark look.
TColouredRanges ColouredTokens(const TSyntaxTokens& tokens, bool dark);

// The room a "new" badge takes at the right of its cell; the cell's text wraps before it.
int NewBadgeRoom(const QFontMetrics& metrics);
// The room at the left of a side's cell for its line numbers: `digits` figures between two gaps;
// none without figures.
int LineNumberRoom(const QFontMetrics& metrics, int digits);
// Whether the cell in column `col` of a folder row carries the badge of the newer file.
bool HasNewBadge(int col, int newerSide);

class TDiffGridDelegate : public QStyledItemDelegate {
public:
  // Paints the cells of the view: its font, its current row and its visible area.
  explicit TDiffGridDelegate(QTableView* view);

  void SetColors(const TGridColors& colors) { FColors = colors; }
  // Lines between data rows; the lines of the header band and the number column always show.
  bool HorizontalLines() const { return FHorizontalLines; }
  void SetHorizontalLines(bool on) { FHorizontalLines = on; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The header band over column `col`: the path boxes lie over it, so it carries no text.
  void PaintHeaderCell(QPainter& painter, const QRect& rect, int col) const;

private:
  QColor ColorOf(TColorValue value) const;
  TGridColors ShownColors() const;
  QColor RowBackground(const TGridColors& colors, int kind) const;
  QColor FoundBackground() const;
  int LineNumberRoomOf() const;
  TColouredRanges SyntaxColours(const QModelIndex& index) const;
  void DrawLineNumber(QPainter& painter, const QModelIndex& index, const QRect& gutter, const QColor& background,
                      const QColor& text) const;
  void DrawCurrentRowFrame(QPainter& painter, const QModelIndex& index, const QRect& rect,
                           const QColor& background) const;
  void DrawGridLines(QPainter& painter, int col, int row, const QRect& rect) const;

  QTableView* FView;
  TGridColors FColors;
  bool FHorizontalLines = true;
};
