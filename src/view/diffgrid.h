#pragma once
// The diff grid: a table view over the rows of a comparison, addressed like a string grid.
// Grid row 0 is the header band (the table's horizontal header); grid row r >= 1 shows item r - 1
// (model row r - 1). Column 0 holds the row number, then one column per side (ColumnOf).
// Cell texts come from a model that reads the row list and the two sides directly: no per-cell
// objects, so a comparison of 150,000 lines costs no more than its rows. The grid paints its
// cells and sizes its rows itself, from the model, its font and its column widths.

#include "view/griddelegate.h"
#include "view/gridmodel.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <optional>
#include <vector>

class TRowHeightMeasurer;

class TDiffGrid : public QTableView {
  Q_OBJECT

public:
  explicit TDiffGrid(QWidget* parent = nullptr);
  ~TDiffGrid() override;

  TDiffGridModel& Model() { return FModel; }
  const TDiffGridModel& Model() const { return FModel; }
  const TDiffGridDelegate& Delegate() const { return *FDelegate; }
  void SetColors(const TGridColors& colors);

  // Refills the rows and sizes them, keeping the current row, column and top row where they still
  // exist. Rows the model kept (see TDiffGridModel::SetTextRows) keep their heights while these
  // are the measured ones for the present widths; only the rows written are measured again.
  void FillTextRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right, bool ignoreCase,
                    const TRowsChange& change = {});
  // Refills the rows; their heights follow with UpdateAllRowHeights.
  void FillFolderRows(const TDiffItems& items, const QStringList& leftTexts, const QStringList& rightTexts,
                      const QList<TNewerSide>& newer);
  QString Cells(int col, int row) const { return FModel.CellText(col, row); }
  // Shows an edited line's new text in the row that shows the line (looked for from nearRow
  // outwards), sized, until the rows are filled again.
  void ShowEditedLine(TSide side, qint32 line, const QString& text, int nearRow);
  // Marks a found text in a cell and scrolls, when the row is taller than the rows shown, so that
  // the line holding it is in the middle.
  void ShowFoundText(int col, int row, qsizetype start, qsizetype length);
  // Scrolls, when the row is taller than the rows shown, so that the line of the cell's text
  // holding the position `start` is in the middle.
  void ScrollToText(int col, int row, qsizetype start);

  // The lowest height of a data row: one line of the grid font and the margins.
  int BaseRowHeight() const;
  // Sizes every row to the wrapped text of its cells in the present column widths; the header
  // band is one and a half base rows high. Heights dragged by hand are overridden. A row is
  // measured when it is first shown or asked for; until then it is one base row high, which the
  // scroll range counts.
  void UpdateAllRowHeights();
  void UpdateRowHeight(int row);

  int RowCount() const { return FModel.ItemRowCount() + 1; }
  int ColCount() const { return ColumnCount; }
  int FixedRows() const { return 1; }
  int Row() const;
  int Col() const;
  void SetRow(int row);
  void SetCol(int col);
  int TopRow() const;
  void SetTopRow(int row);
  // Scrolls as little as needed for the row to show whole (its top, for a row taller than the view).
  void ShowRowWhole(int row);
  // Rows below the header that are wholly visible at the present scroll position.
  int VisibleRowCount() const;

  int ColWidth(int col) const { return horizontalHeader()->sectionSize(col); }
  // The room the line numbers take at the left of a side's cells; none in folder rows or while
  // the row numbers are hidden.
  int LineNumberWidth() const;
  // The width a side's texts are laid out in: the column less the margins and the line numbers.
  int TextWidth(int col) const;
  void SetColWidth(int col, int width) { horizontalHeader()->resizeSection(col, width); }
  int RowHeight(int row) const;
  // A height that was not measured: the next refill measures every row.
  void SetRowHeight(int row, int height);
  // Sets every row height at once: the header band, then one height per item row.
  void SetRowHeights(int headerHeight, const QList<int>& heights);

  // Cell rectangle in the grid's own coordinates; empty for cells outside the grid.
  QRect CellRect(int col, int row) const;
  // The cell under a point in the grid's own coordinates; false when there is none.
  bool MouseToCell(const QPoint& point, int& col, int& row) const;
  void InvalidateRow(int row);

  // Long lines wrapped in their cells (rows as tall as their text), or each line on one screen row
  // (every row one base row high), its text scrolled by TextScroll pixels on both sides.
  bool Wrapping() const { return FWrapping; }
  void SetWrapping(bool wrap);
  int TextScroll() const { return FTextScroll; }
  void SetTextScroll(int pixels);

  bool HorizontalLines() const { return FDelegate->HorizontalLines(); }
  void SetHorizontalLines(bool on);

signals:
  // The current cell moved to another row or column.
  void SelectCell(int col, int row);

protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Measures the rows it brings into view: the row scrolled to is shown whole.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct TPosition {
    int Row;
    int Col;
    int TopRow;
  };
  TPosition Position() const;
  void Restore(const TPosition& position);
  void MeasureFont();
  struct TTextWidths {
    int Left;
    int Right;
    int BadgeRoom;
    friend bool operator==(const TTextWidths&, const TTextWidths&) = default;
  };
  TTextWidths TextWidths() const;
  int MeasureRow(int row, const TTextWidths& widths);
  bool HeightsMeasuredForPresentWidths() const;
  void UpdateRowHeights(int firstRow, int count);
  void ResizeRows(int firstRow, const QList<int>& heights);
  // Measures the rows from the top row down to a screen below the viewport that are not yet.
  void MeasureShownRows() const;
  void MeasureModelRow(int modelRow) const;
  void ForgetMeasuredRows(int first, int count) const;
  void UpdateRowHeightsAfterReset();
  void SetUpRowHeader(QHeaderView* rows);
  void ReleaseRowRoom(int rowsBefore);
  void MeasureRowsAgain(int top);
  void FollowModelRows();
  int TextSpeed(int col, int row) const;
  void FollowTallText();

  TDiffGridModel FModel;
  TDiffGridDelegate* FDelegate;
  std::unique_ptr<TRowHeightMeasurer> FMeasurer;
  // The widths of the last measurement of every row; none before it, or once a height was set
  // that was not measured.
  std::optional<TTextWidths> FMeasuredWidths;
  // Per model row: its height was measured for the present widths (the others are base rows).
  mutable std::vector<bool> FMeasured;
  // A row above the top row is being measured: the shown rows are measured once the view follows.
  mutable bool FMeasuring = false;
  // The scroll bar's steps as the table sets them; shortened while a row whose text is taller
  // than the row is at the top, where the text scrolls faster than the row.
  int FSingleStep = 1;
  int FPageStep = 1;
  bool FWrapping = true;
  int FTextScroll = 0;
};
