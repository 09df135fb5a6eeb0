#pragma once
// Paints the merge view's cells: the row in the colour of its chunk's kind (a resolved conflict in
// a colour of its own), a cell without a line shaded, the line number in a gutter, the changed
// words marked, a rule between chunks and a frame around the current chunk. Edits a merged line
// in a line editor.

#include <QColor>
#include <QStyledItemDelegate>

class QTableView;

// The row colours of a merge in the light or the dark look.
struct TMergeColors {
  QColor Local, Remote, Both, Conflict, Resolved, ChangedWords, Missing, Rule, Current;
  QColor Hatching;  // over a side without a line: the look's boundary colour
};

// From the grid's themed colours where they exist, so the two views agree.
TMergeColors MergeColors(const QPalette& palette);

class TMergeDelegate : public QStyledItemDelegate {
public:
  explicit TMergeDelegate(QTableView* view);
  // The chunk to frame; -1 for none.
  void SetCurrentChunk(qint64 chunk) { FCurrentChunk = chunk; }
  // The gutter holds line numbers of this many digits.
  void SetGutterDigits(int digits) { FGutterDigits = digits; }
  // The lines in their syntax colours, or in the text colour alone.
  void SetSyntaxShown(bool on) { FSyntaxShown = on; }
  bool SyntaxShown() const { return FSyntaxShown; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The room of the line numbers at the left of a cell.
  int GutterWidth(const QFontMetrics& metrics) const;

private:
  QColor Background(const TMergeColors& colors, const QModelIndex& index) const;
  void DrawLine(QPainter& painter, const QModelIndex& index, const QString& lineText, QPoint at,
                const QColor& text) const;

  QTableView* FView;
  qint64 FCurrentChunk = -1;
  int FGutterDigits = 1;
  bool FSyntaxShown = true;
};
