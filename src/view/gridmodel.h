#pragma once
// The grid's rows as a table model: the row number and the left and right text of every row, and
// what the cells are painted from: the row's kind, each side's changed-word ranges and, in the
// folder view, which side's file is newer. data() reads the row list and the two line lists
// directly; only the ranges are kept, per row, from the first time they are asked for until the
// row changes.

#include "diff/diffengine.h"
#include "diff/movedblocks.h"
#include "folders/folderlisting.h"
#include "text/linestore.h"
#include "diff/highlightranges.h"
#include "workspace/alignment.h"
#include "view/syntaxlines.h"
#include "workspace/side.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(THighlightRanges)
Q_DECLARE_METATYPE(THighlightRange)

enum TGridRole : int {
  grRowKind = Qt::UserRole + 1,  // TDiffKind of the row, as an int
  grHighlight,                   // THighlightRanges of a changed text cell; none elsewhere
  grNewerSide,                   // TNewerSide of a folder row, as an int
  grFound,                       // THighlightRange of the text found in the cell; none elsewhere
  grLineNumber,                  // the side's line number (from 1) in a text cell; none elsewhere
  grMoved,                       // the cell's line is in a moved block (the number cell: either side's)
  grSyntax,                      // TSyntaxTokens of a text cell while syntax colours show; none elsewhere
};

// Column 0 holds the row numbers, then one column per side.
constexpr int ColumnOf(TSide side) { return 1 + side; }
constexpr TSide SideOfColumn(int col) { return TSide(col - 1); }
constexpr bool IsSideColumn(int col) { return col >= 1 && col <= SideCount; }
constexpr int ColumnCount = 1 + SideCount;

// The model rows a refill wrote: First to First + Count - 1 of the new rows, or all of them.
struct TRefilledRows {
  bool All = true;
  int First = 0;
  int Count = 0;
};

class TDiffGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  using QAbstractTableModel::QAbstractTableModel;

  // Text rows: the cells show the lines of the two sides as they are now (the stores are shared,
  // not copied, and later changes of the sides do not reach the grid until it is filled again);
  // a cell's string is made when it is asked for. The changed-word ranges compare the lines with
  // or without regard to case.
  // The rows outside the stretch that `change` names stay, with their ranges; only the stretch is
  // removed, inserted and changed, so a view keeps the other rows' sizes. Without a stretch, rows
  // at the start and at the end that show the very same lines as before (the same bytes, not only
  // equal text) in the same kind stay.
  TRefilledRows SetTextRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right, bool ignoreCase,
                            const TRowsChange& change = {});
  // Lets go of the rows and lines of the text rows before their sides are replaced, so that the old
  // sides' text is freed before the new one is read; the text cells are empty until the next
  // filling.
  void ReleaseLines();
  // Lets go of the row list until the next filling, which must name the rows changed, so that the
  // list can be changed in place without a copy. Nothing may be painted in between.
  void ReleaseRows() { FItems = {}; }
  // The moved blocks of the text rows set next (or set last); folder rows have none.
  void SetMovedBlocks(TMovedBlocks moved) { FMoved = std::move(moved); }
  // The moved counterpart of a text row, as a grid row; -1 for none.
  int MovedCounterpart(int gridRow) const;
  // The language of each side's file for its syntax colours (empty for none), and whether they
  // show. A side's tokens are kept by line until its lines change.
  void SetSyntaxLanguage(TSide side, const QString& language);
  void SetSyntaxShown(bool on);
  bool SyntaxShown() const { return FSyntaxShown; }
  // Lines of the side whose tokens are kept.
  qsizetype SyntaxKeptLines(TSide side) const { return FSyntax[side].KeptLines(); }
  // Folder rows: each row's text on each side (empty where the side lacks the entry), and the
  // side whose file is newer.
  void SetFolderRows(const TDiffItems& items, const QStringList& leftTexts, const QStringList& rightTexts,
                     const QList<TNewerSide>& newer);
  // Marks the text found in one cell until another is found, the mark is cleared or the grid is
  // filled again.
  void SetFound(int col, int gridRow, const THighlightRange& range);
  void ClearFound();
  // Replaces the text of one cell (an edited line) until the grid is filled again.
  void SetCellText(int col, int gridRow, const QString& text);
  // The grid row of a text row that shows the side's line, looked for from nearRow outwards; -1
  // when none does.
  int RowOfLine(TSide side, qint32 line, int nearRow) const;
  QString CellText(int col, int gridRow) const;
  TDiffKind RowKind(int gridRow) const;
  TNewerSide NewerSide(int gridRow) const;
  // The figures of the highest line number a text cell shows; 0 for folder rows.
  int LineNumberDigits() const;
  // Rows of items (at least one: an empty grid keeps one empty row).
  int ItemRowCount() const { return FRows > 0 ? FRows : 1; }
  // The change range of a changed text row, from the lines the row shows (not from an edit of a
  // cell); none for other rows.
  TChangeRange ChangeRange(int gridRow) const;
  // How many rows had their changed-word ranges computed since the model was made.
  qint64 HighlightComputations() const { return FHighlightComputations; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  struct TRowHighlight {
    THighlightRanges Left;
    THighlightRanges Right;
  };

  void Fill(const TDiffItems& items);
  bool SameRow(int oldRow, const TDiffItems& items, const TLineStore& left, const TLineStore& right, int row) const;
  std::pair<int, int> KeptRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right) const;
  void RefillStretch(const TDiffItems& items, const TLineStore& left, const TLineStore& right, int first,
                     int oldCount, int newCount);
  const TLineStore& LinesOf(TSide side) const;
  QString SideText(int col, int itemIndex) const;
  QString LongLineText(const TLineStore& lines, qint32 line) const;
  QVariant LineNumber(int col, int gridRow) const;
  bool Moved(int col, int gridRow) const;
  QVariant Highlight(int col, int gridRow) const;
  QVariant Syntax(int col, int gridRow) const;
  void SetLines(const TLineStore& left, const TLineStore& right);

  TDiffItems FItems;
  TMovedBlocks FMoved;
  // Text rows: the lines of each side.
  TLineStore FLeftLines;
  TLineStore FRightLines;
  // Folder rows: each side's text of every row.
  QStringList FLeft;
  QStringList FRight;
  QList<TNewerSide> FNewer;
  bool FFolderRows = false;
  bool FIgnoreCase = false;
  int FRows = 0;
  QHash<quint64, QString> FEditedCells;
  quint64 FFoundCell = 0;  // CellKey of the found text's cell; 0 for none
  THighlightRange FFound;
  mutable QHash<int, TRowHighlight> FHighlights;  // by grid row
  // The strings of the long lines asked for last, each with the bytes it was made from (kept
  // while it is, so that the same address is the same text): painting, row heights and ranges
  // share one string instead of making one each.
  struct TLongLine {
    const char* Utf8 = nullptr;
    qsizetype Size = 0;
    std::shared_ptr<const void> Owner;
    QString Text;
  };
  mutable std::vector<TLongLine> FLongLines;
  // The change ranges of the rows of long lines asked for last, each with the bytes of its two
  // lines: while the bytes' owners live, the same addresses are the same lines.
  struct TLongRange {
    std::array<QByteArrayView, SideCount> Lines;
    std::array<std::weak_ptr<const void>, SideCount> Owners;
    TChangeRange Range;
  };
  mutable std::vector<TLongRange> FLongRanges;
  mutable qint64 FHighlightComputations = 0;
  bool FSyntaxShown = true;
  mutable std::array<TSyntaxLines, SideCount> FSyntax;
};
