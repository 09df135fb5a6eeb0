/*
 * Paints each cell of a merge table. A cell gets a background for its chunk kind, a gutter with
 * the 1-based line number, changed words highlighted, text coloured by syntax tokens, and rules
 * marking chunk edges. Everything it draws comes from the index's custom roles (mrLine, mrKind,
 * mrResolved, mrHighlight, mrSyntax, mrChunk, mrChunkStart, mrChunkEnd). Colours are rebuilt from
 * the view's palette on every paint, so a palette change shows at the next repaint. GutterWidth
 * fixes both where the text begins and part of the size hint, which keeps the two in step with
 * FGutterDigits.
 */
#include "mergeview/mergedelegate.h"

#include "merge/mergechunks.h"
#include "mergeview/mergemodel.h"
#include "view/colorvalue.h"
#include "view/theme.h"

#include <QApplication>
#include <QPainter>
#include <QTableView>

namespace {

constexpr int kTextMargin = 4;

QColor Themed(const QPalette& palette, TColorValue light, TColorValue dark) {
  return ColorFromValue(IsDarkPalette(palette) ? dark : light, palette);
}

}  // namespace

// Chunk colours reuse the diff grid's: LOCAL's changes take the added colour, REMOTE's the
// removed, and conflicts the changed.
TMergeColors MergeColors(const QPalette& palette) {
  const bool dark = IsDarkPalette(palette);
  const TGridColors grid = ThemedGridColors(TGridColors(), dark);
  const auto color = [&palette](TColorValue value) { return ColorFromValue(value, palette); };
  TMergeColors colors;
  colors.Local = color(grid.AddedLines);
  colors.Remote = color(grid.RemovedLines);
  colors.Conflict = color(grid.ChangedLines);
  colors.ChangedWords = color(grid.DifferentText);
  // Changes alike on both sides and resolved conflicts need no attention: greens, 0x00BBGGRR.
  colors.Both = Themed(palette, 0x00E8F0E0, 0x00303A24);
  colors.Resolved = Themed(palette, 0x00D0F0D0, 0x00205020);
  // Lies under the hatching painted for a side that has no line.
  colors.Missing = palette.color(QPalette::Window);
  colors.Hatching = BoundaryColor(palette);
  colors.Rule = palette.color(QPalette::Mid);
  colors.Current = palette.color(QPalette::Highlight);
  return colors;
}

TMergeDelegate::TMergeDelegate(QTableView* view) : QStyledItemDelegate(view), FView(view) {}

int TMergeDelegate::GutterWidth(const QFontMetrics& metrics) const {
  // For example, 5 digits at 8 px each plus a 4 px margin on each side gives 48 px.
  return metrics.horizontalAdvance(QLatin1Char('9')) * FGutterDigits + 2 * kTextMargin;
}

QColor TMergeDelegate::Background(const TMergeColors& colors, const QModelIndex& index) const {
  switch (index.data(mrKind).toInt()) {
    case mkLocal: return colors.Local;
    case mkRemote: return colors.Remote;
    case mkBoth: return colors.Both;
    // A conflict switches to the resolved colour once resolved; unchanged rows and any other kind
    // use the base colour.
    case mkConflict: return index.data(mrResolved).toBool() ? colors.Resolved : colors.Conflict;
    default: return QApplication::palette(FView).color(QPalette::Base);
  }
}

// Backgrounds come first, then gutter, highlights and text, and the rules last so they stay on
// top.
void TMergeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QPalette palette = QApplication::palette(FView);
  const TMergeColors colors = MergeColors(palette);
  const QRect rect = option.rect;
  const QFontMetrics metrics(option.font);
  painter->save();
  painter->setFont(option.font);
  const qint32 line = index.data(mrLine).toInt();
  // A side without a line here: its background, hatched in the chunk's colour, so that an
  // unresolved conflict's empty merged result stands out.
  if (line < 0) {
    painter->fillRect(rect, colors.Missing);
    painter->fillRect(rect, QBrush(colors.Hatching, Qt::BDiagPattern));
  } else {
    painter->fillRect(rect, Background(colors, index));
  }
  const bool selected = option.state & QStyle::State_Selected;
  const int gutter = GutterWidth(metrics);
  const QRect gutterRect(rect.left(), rect.top(), gutter, rect.height());
  // Selection colours only the gutter, so the chunk's background stays visible.
  if (selected) painter->fillRect(gutterRect, colors.Current);
  const QColor text = palette.color(QPalette::Text);
  if (line >= 0) {
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::PlaceholderText));
    painter->drawText(gutterRect.adjusted(0, 0, -kTextMargin, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(line + 1));
    const QString lineText = index.data(Qt::DisplayRole).toString();
    const int x = rect.left() + gutter + kTextMargin;
    // Centres the font's height in the row and puts the baseline at its ascent.
    const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    // Keeps highlights and text out of the gutter and inside the cell.
    painter->setClipRect(rect.adjusted(gutter, 0, 0, 0));
    for (const THighlightRange& range : index.data(mrHighlight).value<THighlightRanges>()) {
      const int left = x + metrics.horizontalAdvance(lineText.left(range.Start));
      // Ranges are in QString units and measured from the line's start; the 2 px minimum keeps a
      // zero-length range visible as a mark.
      const int width = metrics.horizontalAdvance(lineText.mid(range.Start, range.Len));
      painter->fillRect(QRect(left, rect.top() + 1, std::max(width, 2), rect.height() - 2), colors.ChangedWords);
    }
    DrawLine(*painter, index, lineText, QPoint(x, baseline), text);
    // Turned off before the rules so the frame's left edge, inside the gutter, is drawn.
    painter->setClipping(false);
  }
  // A rule between chunks, and the current chunk framed.
  const qint64 chunk = index.data(mrChunk).toLongLong();
  // Unchanged rows are never framed, even when they carry the current chunk's number.
  const bool current = chunk == FCurrentChunk && index.data(mrKind).toInt() != mkUnchanged;
  painter->setPen(QPen(current ? colors.Current : colors.Rule, current ? 2 : 1));
  if (index.data(mrChunkStart).toBool()) painter->drawLine(rect.topLeft(), rect.topRight());
  if (index.data(mrChunkEnd).toBool()) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  // Top and bottom rules appear only on a chunk's first and last rows, so the side lines close the
  // frame around the whole chunk.
  if (current) {
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->drawLine(rect.topRight(), rect.bottomRight());
  }
  painter->restore();
}

// The line a stretch at a time: the stretches between tokens in the text colour, each token in
// its style's colour.
void TMergeDelegate::DrawLine(QPainter& painter, const QModelIndex& index, const QString& lineText, QPoint at,
                              const QColor& text) const {
  // With syntax hidden there are no tokens, and the line is drawn as one stretch in the text
  // colour.
  const TSyntaxTokens tokens = FSyntaxShown ? index.data(mrSyntax).value<TSyntaxTokens>() : TSyntaxTokens();
  const bool dark = IsDarkPalette(QApplication::palette(FView));
  const QFontMetrics metrics = painter.fontMetrics();
  qsizetype done = 0;
  // Draws from done up to end, placed at the width of the text before it; an end at or before done
  // draws nothing, so overlapping tokens never draw text twice.
  const auto draw = [&](qsizetype end, const QColor& colour) {
    if (end <= done) return;
    painter.setPen(colour);
    painter.drawText(at + QPoint(metrics.horizontalAdvance(lineText.left(done)), 0), lineText.mid(done, end - done));
    done = end;
  };
  for (const TSyntaxToken& token : tokens) {
    // Token bounds are clamped to the line's length, so a token beyond it draws nothing.
    draw(std::min<qsizetype>(token.Start, lineText.size()), text);
    draw(std::min<qsizetype>(qsizetype(token.Start) + token.Len, lineText.size()), SyntaxColor(token.Style, dark));
  }
  // Draws the rest of the line after the last token.
  draw(lineText.size(), text);
}

QSize TMergeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QFontMetrics metrics(option.font);
  // Room for about 20 average characters after the gutter, and 4 px of vertical padding.
  return {GutterWidth(metrics) + 20 * metrics.averageCharWidth(), metrics.height() + 4};
}
