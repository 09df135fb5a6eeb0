#pragma once
// The view of a text comparison: the grid of its rows (one column per side after the row
// numbers), the cell editor that edits one line in place, the overview strip beside the grid, the
// find bar and the strip of the sides' formats below it. It follows its comparison's rows and
// changes, keeps where the user stands (selection, top row, and for every undo step where the grid
// stood before it) and commits edits through the comparison. Until folder comparisons have a view
// of their own, the grid shows a folder comparison's rows as well.

#include "common/userinterface.h"
#include "view/griddelegate.h"
#include "view/gridmodel.h"
#include "workspace/foldercomparison.h"
#include "workspace/textcomparison.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QScrollBar;
class TDiffGrid;
class TDiffOverview;
class TFindBar;

// Where the grid stood: kept for each undo step and gone back to when the step is undone.
struct TGridPosition {
  qint32 SelectedRow = 0;
  qint32 SelectedCol = 0;
  qint32 TopRow = 0;
};

// Runs a command at the window's command boundary, where its errors are shown.
using TCommandRunner = std::function<void(const std::function<void()>&)>;

class TTextComparisonView : public QWidget {
  Q_OBJECT

public:
  TTextComparisonView(TTextComparison& comparison, TUserInterface& ui, TCommandRunner run, QWidget* parent = nullptr);
  ~TTextComparisonView() override;

  TDiffGrid* Grid() const { return grdDiff; }
  QPlainTextEdit* CellEditor() const { return FCellEditor; }
  TFindBar* FindBar() const { return pnlFindBar; }

  // The grid shows the folder comparison's rows (none: the text comparison's again).
  void ShowFolderRows(const TFolderComparisonModel* folders);
  bool ShowsFolders() const { return FFolders != nullptr; }
  const TDiffItems& ShownRows() const;
  // Fills the grid with the shown comparison's rows, then everything that shows them.
  void ShowRows();
  // The sides are about to be replaced: the grid lets go of their lines, an open edit is dropped.
  void ReleaseSides();

  // The selected row's line on each side, "Left 3 · Right –"; empty without such a row.
  QString LineNumbersText() const;
  void CenterOnRow(int row);
  // The row of the difference before or after the selected one, the first or the last; 0 for none.
  int DiffRowBefore() const;
  int DiffRowAfter() const;
  int FirstDiffRow() const;
  // The grid row at the other end of the moved block that holds the selected row; -1 for none.
  int MovedCounterpartRow() const;
  int LastDiffRow() const;
  TGridPosition Position() const;

  // Long lines wrapped, or each on one row with one horizontal scroll bar for both sides.
  bool Wrapping() const;
  void SetWrapping(bool wrap);
  QScrollBar* TextScrollBar() const { return sbText; }
  // Selects the row that shows the side's line (0-based), or the nearest row after it, centred.
  void GoToLine(TSide side, int line);

  // Grid layout: the row number column's width, the text columns sharing the grid, the font.
  bool LineNumbersShown() const;
  void SetLineNumbersShown(bool shown);
  void SetGridFont(const QString& face, int points);
  void SetColors(const TGridColors& colors);
  // Lays the grid and the strips around it out in the view's area now (a hidden view gets no
  // resize events until it shows).
  void LayoutGridArea();
  // The left text column takes half of the room after the row numbers and, with scrollBarRoom,
  // the scroll bar.
  void HalveColumns(bool scrollBarRoom);
  // The right text column takes as much, or after a drag of the border the rest of the grid's
  // width, less the scroll bar's room when rows are shown; false when neither text column changed
  // since the last call.
  bool FollowColumnWidths(bool scrollBarRoom);
  // The next FollowColumnWidths lays the columns out even though no column changed.
  void ForgetColumnWidths() { FColumnWidths = {}; }
  int BaseRowHeight() const;
  void UpdateAllRowHeights();
  void UpdateRowHeight(int row);

  // In-cell editing.
  void BeginCellEdit(int col, int row);
  // Edits the selected cell, or the cell under the last mouse press in the selected row.
  void EditSelectedCell();
  void EndCellEdit(bool accept);
  // Closes an open cell editor; typing in it is committed as an edit of its line.
  void CloseCellEditorKeepingTyping();
  // Closes an open cell editor and drops what is typed in it.
  void DropOpenEdit();
  // The open editor's text differs from the line it was opened on.
  bool EditorHoldsTyping() const;
  bool EditorOnSide(TSide side) const;
  bool IsEditorViewport(QObject* watched) const;

  // The strip of the sides' formats follows the sides (and their formats after a save).
  void UpdateFormatStrip();

  // Edit > Find.
  void OpenFindBar();
  void FindText(bool forward);
  void SetFindTexts();

  // Runs a command that reads the rows once they describe the sides: at once, or (with the busy
  // pointer meanwhile) when the running recomputation's rows have been shown.
  void WithCurrentRows(const std::function<void()>& command);

signals:
  // The rows were shown, and everything else that shows them was brought up to date.
  void RowsShown();
  // The selected row changed.
  void SelectionMoved();
  // An edit of a line was committed to the comparison.
  void EditCommitted();
  // Enter on a folder row.
  void FolderRowActivated();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ShowChangeOfTallRow(int row);
  void ShowChangeOfLongLine(int row);
  void ShowTextOf(int col, int row, qsizetype start, qsizetype length);
  void UpdateTextScrollRange();
  void CreateGrid();
  void CreateCellEditor();
  void CreateOverview();
  void CreateFindBar();
  void CreateFormatStrip();
  bool IsGridSurface(QObject* watched) const;
  QColor ColorOf(TColorValue value) const;

  void FillGridRows();
  void ChangeMade(const TChangeReport& change);
  void GridSelectCell(int row);
  void GridMouseDown(QWidget* surface, QMouseEvent* event);
  void GridMouseUp(QMouseEvent* event);
  int GridClientWidth() const;
  int TextColumnsRoom() const;
  bool GridKeyDown(QKeyEvent* event);

  // The cell's line, or where a line typed into a cell without one goes (adding is then true).
  bool GetEditableLineIndex(int col, int row, int& lineIndex, bool& adding);
  void OpenCellEditor(int col, int row, int lineIndex, bool adding);
  void PlaceCellEditor(int col, int row);
  void CommitCellEdit();
  void CloseCellEditor();
  bool CellEditorKeyDown(QKeyEvent* event);
  void CellEditorExit(Qt::FocusReason reason);

  void FindInShownRows(bool forward);
  void FindBarClosed();

  void PlaceOverview();
  bool OverviewWanted() const;
  void UpdateOverviewRows();
  void UpdateOverviewFrame();
  int FormatStripHeight() const;
  bool FormatStripWanted() const;
  void PlaceFormatLabels();

  TTextComparison& FComparison;
  const TFolderComparisonModel* FFolders = nullptr;
  QMetaObject::Connection FFolderRows;
  TUserInterface& FUi;
  TCommandRunner FRun;

  TDiffGrid* grdDiff = nullptr;
  TDiffOverview* pnlOverview = nullptr;
  TFindBar* pnlFindBar = nullptr;
  QWidget* pnlFormats = nullptr;
  QScrollBar* sbText = nullptr;
  std::array<QLabel*, SideCount> lblFormats{};
  TGridColors FColors{};

  // In-cell editor; the edit goes to the line it was opened on.
  QPlainTextEdit* FCellEditor = nullptr;
  qint32 FEditingRow = -1;
  qint32 FEditingCol = -1;
  qint32 FEditingLine = -1;
  bool FEditingAdds = false;  // the cell had no line: what is typed is added before FEditingLine
  bool FInCellEditCommit = false;

  // Where the grid stood before each change that can be undone, by undo step.
  QList<std::pair<quint64, TGridPosition>> FUndoPositions;

  // The text columns' widths the last layout left; a column border drag under way.
  std::pair<qint32, qint32> FColumnWidths{};
  bool FScrollBarRoom = false;  // the scroll bar's room is kept beside the columns
  bool FInColResize = false;
  qint32 FLastMouseCol = -1;
  qint32 FLastMouseRow = -1;
  qint32 FLastFramedRow = -1;
};
