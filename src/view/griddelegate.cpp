#include "view/griddelegate.h"

#include "diff/diffengine.h"
#include "view/celltext.h"
#include "view/diffgrid.h"
#include "view/gridmodel.h"
#include "view/theme.h"

#include <QApplication>
#include <QPainter>
#include <QTableView>

namespace {

// Between the badge and the cell's right border.
constexpr int BadgeGap = 4;
// Before a line number, and between it and the line's text.
constexpr int LineNumberGap = 4;

int NewBadgeWidth(const QFontMetrics& metrics) { return metrics.horizontalAdvance(QStringLiteral("new")) + 8; }

void DrawNewBadge(QPainter& painter, const QRect& cell, const QColor& background, const QColor& text) {
  const QFontMetrics metrics = painter.fontMetrics();
  QRect badge;
  badge.setRight(cell.left() + cell.width() - BadgeGap - 1);
  badge.setLeft(badge.right() + 1 - NewBadgeWidth(metrics));
  badge.setTop(cell.top() + 2);
  badge.setHeight(metrics.height() + 4);
  painter.fillRect(badge, background);
  painter.setPen(BadgeTextColor(background, text));
  painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("new"));
}

}  // namespace

TColouredRanges ColouredTokens(const TSyntaxTokens& tokens, bool dark) {
  TColouredRanges coloured;
  coloured.reserve(tokens.size());
  for (const TSyntaxToken& token : tokens) coloured.append({token.Start, token.Len, SyntaxColor(token.Style, dark)});
  return coloured;
}

int NewBadgeRoom(const QFontMetrics& metrics) { return NewBadgeWidth(metrics) + BadgeGap; }

int LineNumberRoom(const QFontMetrics& metrics, int digits) {
  return digits > 0 ? digits * metrics.horizontalAdvance(QLatin1Char('0')) + 2 * LineNumberGap : 0;
}

bool HasNewBadge(int col, int newerSide) {
  return (col == 1 && newerSide == nsLeft) || (col == 2 && newerSide == nsRight);
}

TDiffGridDelegate::TDiffGridDelegate(QTableView* view) : QStyledItemDelegate(view), FView(view) {}

// System colours come from the application's palette: the grid's own palette paints the area
// without cells in the button face.
QColor TDiffGridDelegate::ColorOf(TColorValue value) const {
  return ColorFromValue(value, QApplication::palette(FView));
}

// The colours as the application's palette shows them, light or dark.
TGridColors TDiffGridDelegate::ShownColors() const {
  return ThemedGridColors(FColors, IsDarkPalette(QApplication::palette(FView)));
}

QColor TDiffGridDelegate::RowBackground(const TGridColors& colors, int kind) const {
  switch (kind) {
    case dkLeftOnly: return ColorOf(colors.AddedLines);
    case dkRightOnly: return ColorOf(colors.RemovedLines);
    case dkDifferent: return ColorOf(colors.ChangedLines);
    default: return ColorOf(colors.EqualLines);
  }
}

void TDiffGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int col = index.column();
  const int row = index.row() + 1;
  const QRect& rect = option.rect;
  painter->save();
  painter->setClipRect(rect, Qt::IntersectClip);
  painter->setFont(FView->font());
  const TGridColors colors = ShownColors();
  // A moved line shows in the moved blocks' colour, whatever the kind of its row.
  const QColor background = index.data(grMoved).toBool() ? ColorOf(colors.MovedLines)
                                                         : RowBackground(colors, index.data(grRowKind).toInt());
  painter->fillRect(rect, background);
  const QColor text = ColorOf(colors.Text);
  const bool badge = HasNewBadge(col, index.data(grNewerSide).toInt());
  QRect textCell = rect;
  if (IsSideColumn(col)) {
    textCell.setLeft(rect.left() + LineNumberRoomOf());
    DrawLineNumber(*painter, index, QRect(rect.topLeft(), QPoint(textCell.left() - 1, rect.bottom())), background, text);
  }
  painter->setPen(text);
  if (badge) textCell.setRight(textCell.right() - NewBadgeRoom(painter->fontMetrics()));
  const QVariant found = index.data(grFound);
  const TMarkedRange marked{found.isValid() ? found.value<THighlightRange>() : THighlightRange{}, FoundBackground()};
  const auto* grid = qobject_cast<const TDiffGrid*>(FView);
  if (grid && !grid->Wrapping() && IsSideColumn(col))
    PaintUnwrappedCellText(*painter, textCell, index.data(Qt::DisplayRole).toString(),
                           index.data(grHighlight).value<THighlightRanges>(), ColorOf(colors.DifferentText),
                           grid->TextScroll(), marked, SyntaxColours(index));
  else
    PaintCellText(*painter, textCell, index.data(Qt::DisplayRole).toString(),
                  index.data(grHighlight).value<THighlightRanges>(), ColorOf(colors.DifferentText),
                  QRectF(FView->viewport()->rect()), marked, SyntaxColours(index));
  if (badge) DrawNewBadge(*painter, rect, ColorOf(colors.DifferentText), text);
  DrawCurrentRowFrame(*painter, index, rect, background);
  painter->restore();
  DrawGridLines(*painter, col, row, rect);
}

TColouredRanges TDiffGridDelegate::SyntaxColours(const QModelIndex& index) const {
  const QVariant tokens = index.data(grSyntax);
  if (!tokens.isValid()) return {};
  return ColouredTokens(tokens.value<TSyntaxTokens>(), IsDarkPalette(QApplication::palette(FView)));
}

int TDiffGridDelegate::LineNumberRoomOf() const {
  const auto* grid = qobject_cast<const TDiffGrid*>(FView);
  return grid ? grid->LineNumberWidth() : 0;
}

// Right-aligned on the first line of the cell's text.
void TDiffGridDelegate::DrawLineNumber(QPainter& painter, const QModelIndex& index, const QRect& gutter,
                                       const QColor& background, const QColor& text) const {
  const QVariant number = index.data(grLineNumber);
  if (!number.isValid() || gutter.width() <= LineNumberGap) return;
  const QFontMetrics metrics = painter.fontMetrics();
  const QRect figures(gutter.left(), gutter.top() + CellTextMargin, gutter.width() - LineNumberGap, metrics.height());
  painter.setPen(LineNumberColor(background, text));
  painter.drawText(figures, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::number(number.toInt()));
}

// The selection's colour, thinned so that the row's colour and a changed word show through.
QColor TDiffGridDelegate::FoundBackground() const {
  QColor colour = QApplication::palette(FView).color(QPalette::Highlight);
  colour.setAlpha(120);
  return colour;
}

void TDiffGridDelegate::PaintHeaderCell(QPainter& painter, const QRect& rect, int col) const {
  painter.fillRect(rect, ColorOf(clBtnFace));
  DrawGridLines(painter, col, 0, rect);
}

// Around the current row, or the first row while there is none; inside it, around the current
// side's cell: the side that Ctrl+C, Ctrl+Delete and F2 act on.
void TDiffGridDelegate::DrawCurrentRowFrame(QPainter& painter, const QModelIndex& index, const QRect& rect,
                                            const QColor& background) const {
  const QModelIndex current = FView->currentIndex();
  if (index.row() != (current.isValid() ? current.row() : 0)) return;
  const int col = index.column();
  if (IsSideColumn(col) && col == (current.isValid() ? current.column() : 1)) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(SelectedCellFrameColor(QApplication::palette(FView), background), 2));
    painter.drawRect(QRectF(rect).adjusted(3, 3, -3, -3));
    painter.restore();
  }
  const QRect frame = rect.adjusted(1, 1, -1, -1);
  const int x1 = frame.left();
  const int y1 = frame.top();
  const int x2 = frame.right();
  const int y2 = frame.bottom();
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ColorOf(clWindowText), 2));
  painter.drawLine(x1, y1, x2, y1);
  painter.drawLine(x1, y2, x2, y2);
  if (col == 0) painter.drawLine(x1, y1, x1, y2);
  if (col == index.model()->columnCount() - 1) painter.drawLine(x2, y1, x2, y2);
  painter.restore();
}

// Vertical lines and the lines of the fixed row and column always; horizontal lines between data
// rows only when switched on.
void TDiffGridDelegate::DrawGridLines(QPainter& painter, int col, int row, const QRect& rect) const {
  painter.save();
  // One device pixel wide at any scale: a line 1.25 pixels wide would be drawn one or two wide.
  painter.setPen(QPen(FView->palette().color(QPalette::Mid), 0));
  painter.drawLine(rect.topRight(), rect.bottomRight());
  if (row == 0 || col == 0 || FHorizontalLines) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.restore();
}
