#include "textview/textcomparisonview.h"

#include "syntax/syntaxhighlighter.h"

#include "i18n/translations.h"
#include "view/colorvalue.h"
#include "view/diffgrid.h"
#include "view/diffoverview.h"
#include "view/findbar.h"
#include "workspace/navigation.h"
#include "workspace/undohistory.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

constexpr int kLineNumberWidth = 120;

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

}  // namespace

TTextComparisonView::TTextComparisonView(TTextComparison& comparison, TUserInterface& ui, TCommandRunner run,
                                         QWidget* parent)
    : QWidget(parent), FComparison(comparison), FUi(ui), FRun(std::move(run)) {
  CreateGrid();
  CreateCellEditor();
  CreateFindBar();
  CreateOverview();
  CreateFormatStrip();
  connect(&FComparison, &TComparison::RowsChanged, this, [this] { ShowRows(); });
  // The grid lets go of rows that are patched in place, and shows them again with ShowRows.
  connect(&FComparison, &TTextComparison::RowsAboutToChange, this, [this] { grdDiff->Model().ReleaseRows(); });
  connect(&FComparison, &TTextComparison::ChangeMade, this, [this](const TChangeReport& change) { ChangeMade(change); });
}

TTextComparisonView::~TTextComparisonView() {
  // Focus leaving the editor while its widgets go must not commit into a comparison going too.
  FCellEditor->removeEventFilter(this);
  grdDiff->removeEventFilter(this);
}

void TTextComparisonView::CreateGrid() {
  grdDiff = new TDiffGrid(this);
  grdDiff->setObjectName(QStringLiteral("grdDiff"));
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(11);
  font.setStyleHint(QFont::TypeWriter);
  grdDiff->setFont(font);
  grdDiff->SetColWidth(0, 100);
  grdDiff->SetColWidth(1, 432);
  grdDiff->SetColWidth(2, 573);
  connect(grdDiff, &TDiffGrid::SelectCell, this, [this](int, int row) {
    GridSelectCell(row);
    emit SelectionMoved();
  });
  grdDiff->viewport()->installEventFilter(this);
  grdDiff->horizontalHeader()->viewport()->installEventFilter(this);
  grdDiff->installEventFilter(this);
}

// System colours come from the application's palette: the grid's own palette paints the area
// without cells in the button face.
QColor TTextComparisonView::ColorOf(TColorValue value) const {
  return ColorFromValue(value, QApplication::palette(grdDiff));
}

void TTextComparisonView::SetColors(const TGridColors& colors) {
  FColors = colors;
  grdDiff->SetColors(colors);
  pnlOverview->SetColors(colors);
}

// ---------------------------------------------------------------------------------------------
// The rows

void TTextComparisonView::ShowFolderRows(const TFolderComparisonModel* folders) {
  if (folders == FFolders) return;
  disconnect(FFolderRows);
  FFolders = folders;
  if (FFolders) FFolderRows = connect(FFolders, &TComparison::RowsChanged, this, [this] { ShowRows(); });
}

const TDiffItems& TTextComparisonView::ShownRows() const {
  return FFolders ? FFolders->Rows() : FComparison.DiffItems();
}

// New rows reach the grid first, then everything that shows them.
void TTextComparisonView::ShowRows() {
  FillGridRows();
  UpdateOverviewRows();
  UpdateFormatStrip();
  emit RowsShown();
}

// The grid shows the rows, sized: text rows, or the files of a folder comparison.
void TTextComparisonView::FillGridRows() {
  if (FFolders) {
    const TFolderComparison& folders = FFolders->Listing();
    std::array<QStringList, SideCount> texts;
    for (TSide side : AllSides())
      for (qsizetype row = 0; row < folders.Items.size(); ++row) texts[side].append(FolderCellText(folders, row, side));
    grdDiff->FillFolderRows(folders.Items, texts[sdLeft], texts[sdRight], folders.Newer);
    UpdateAllRowHeights();
  } else {
    for (TSide side : AllSides()) {
      const TLineStore& lines = FComparison.Text(side);
      grdDiff->Model().SetSyntaxLanguage(
          side, TSyntaxHighlighter::LanguageOf(FComparison.Source(side).Path, lines.isEmpty() ? QString() : lines.Text(0)));
    }
    grdDiff->Model().SetMovedBlocks(FComparison.MovedBlocks());
    grdDiff->FillTextRows(FComparison.DiffItems(), FComparison.Text(sdLeft), FComparison.Text(sdRight),
                          FComparison.CurrentDiffOptions().IgnoreCase, FComparison.LastRowsChange());
  }
}

void TTextComparisonView::ReleaseSides() {
  EndCellEdit(false);
  grdDiff->Model().ReleaseLines();
}

TGridPosition TTextComparisonView::Position() const { return {grdDiff->Row(), grdDiff->Col(), grdDiff->TopRow()}; }

// The grid follows a change: it keeps where it stood for the change's undo step and goes back
// there when the step is undone; an edited line shows its new text until the rows arrive.
void TTextComparisonView::ChangeMade(const TChangeReport& change) {
  if (change.Kind != TChangeReport::crUndo) {
    FUndoPositions.append({change.Step, Position()});
    while (FUndoPositions.size() > MaxUndoStates) FUndoPositions.removeFirst();
    if (change.Kind == TChangeReport::crEdit)
      grdDiff->ShowEditedLine(change.Side, int(change.FirstLine), FComparison.Text(change.Side).Text(change.FirstLine),
                              grdDiff->Row());
    return;
  }
  const auto kept = std::find_if(FUndoPositions.cbegin(), FUndoPositions.cend(),
                                 [&change](const auto& entry) { return entry.first == change.Step; });
  const TGridPosition state = kept != FUndoPositions.cend() ? kept->second : TGridPosition{-1, -1, -1};
  FUndoPositions.removeIf([&change](const auto& entry) { return entry.first >= change.Step; });
  if (state.SelectedRow >= 0 && state.SelectedRow < grdDiff->RowCount()) grdDiff->SetRow(state.SelectedRow);
  else if (grdDiff->RowCount() > 1) grdDiff->SetRow(1);
  grdDiff->SetCol(state.SelectedCol >= 0 && state.SelectedCol < grdDiff->ColCount() ? state.SelectedCol : 1);
  if (state.TopRow >= 0 && state.TopRow < grdDiff->RowCount()) grdDiff->SetTopRow(state.TopRow);
}

void TTextComparisonView::WithCurrentRows(const std::function<void()>& command) {
  if (!FComparison.RecomputationInProgress()) return command();
  FUi.SetPointer(crAppStart);
  FComparison.WhenRowsCurrent([this, command] { FRun(command); });
}

namespace {

QString LineNumber(int index) { return index >= 0 ? QString::number(index + 1) : QStringLiteral("\u2013"); }

}  // namespace

// A folder comparison's rows are files, not lines: for them the text is empty.
QString TTextComparisonView::LineNumbersText() const {
  const TDiffItems& items = ShownRows();
  const int item = grdDiff->Row() - 1;
  if (FFolders || item < 0 || item >= items.size()) return QString();
  return Translate(QStringLiteral("Left")) + QLatin1Char(' ') + LineNumber(items[item].LeftIndex) +
         QStringLiteral(" \u00B7 ") + Translate(QStringLiteral("Right")) + QLatin1Char(' ') +
         LineNumber(items[item].RightIndex);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TTextComparisonView::CenterOnRow(int row) {
  // The editor would stay behind over a row that scrolls away.
  CloseCellEditorKeepingTyping();
  row = std::clamp(row, grdDiff->FixedRows(), grdDiff->RowCount() - 1);
  grdDiff->SetRow(row);
  grdDiff->SetTopRow(CenteredTopRow(row, grdDiff->VisibleRowCount(), grdDiff->RowCount()));
  ShowChangeOfTallRow(row);
}

// A changed row taller than the view (a very long line) is shown where its lines start to
// differ, on the side of the selected column (the left one when no side's column is selected).
void TTextComparisonView::ShowChangeOfTallRow(int row) {
  const TDiffGridModel& model = grdDiff->Model();
  if (FFolders || model.RowKind(row) != dkDifferent || grdDiff->RowHeight(row) <= grdDiff->viewport()->height())
    return;
  const TChangeRange range = model.ChangeRange(row);
  const TSide side = IsSideColumn(grdDiff->Col()) ? SideOfColumn(grdDiff->Col()) : sdLeft;
  if (range.Start >= 0) grdDiff->ScrollToText(ColumnOf(side), row, range.Start);
}

int TTextComparisonView::DiffRowBefore() const { return FindDiffRowBefore(ShownRows(), grdDiff->Row(), ShowsFolders()); }

int TTextComparisonView::DiffRowAfter() const { return FindDiffRowAfter(ShownRows(), grdDiff->Row(), ShowsFolders()); }

int TTextComparisonView::FirstDiffRow() const { return ::FirstDiffRow(ShownRows()); }

int TTextComparisonView::LastDiffRow() const { return ::LastDiffRow(ShownRows()); }

// ---------------------------------------------------------------------------------------------
// Grid layout, mouse and keys

int TTextComparisonView::BaseRowHeight() const { return grdDiff->BaseRowHeight(); }

void TTextComparisonView::UpdateRowHeight(int row) { grdDiff->UpdateRowHeight(row); }

void TTextComparisonView::UpdateAllRowHeights() { grdDiff->UpdateAllRowHeights(); }

bool TTextComparisonView::LineNumbersShown() const { return grdDiff->ColWidth(0) > 0; }

void TTextComparisonView::SetLineNumbersShown(bool shown) { grdDiff->SetColWidth(0, shown ? kLineNumberWidth : 0); }

void TTextComparisonView::SetGridFont(const QString& face, int points) {
  QFont font(face);
  if (points > 0) font.setPointSize(points);
  font.setStyleHint(QFont::TypeWriter);
  grdDiff->setFont(font);
  FCellEditor->setFont(font);
}

// Width that the grid's columns may share: the grid without its frame.
int TTextComparisonView::GridClientWidth() const { return grdDiff->width() - 2 * grdDiff->frameWidth(); }

void TTextComparisonView::HalveColumns() {
  grdDiff->SetColWidth(1, RoundHalfEven((GridClientWidth() - grdDiff->ColWidth(0)) / 2.0));
}

bool TTextComparisonView::FollowColumnWidths(bool scrollBarRoom) {
  const int col0 = grdDiff->ColWidth(0);
  const int col1 = grdDiff->ColWidth(1);
  if (std::pair(col1, grdDiff->ColWidth(2)) == FColumnWidths) return false;
  FColumnWidths = {col1, grdDiff->ColWidth(2)};
  const int scrollBar = scrollBarRoom ? grdDiff->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  const int col2 = GridClientWidth() - col1 - col0 - scrollBar;
  const bool widthChanged = col2 != grdDiff->ColWidth(2);
  grdDiff->SetColWidth(2, col2);
  // Rows are measured again for the new width, so no wrapped line is cut off; while a column
  // border is dragged, the release measures them.
  if (widthChanged && !FInColResize) UpdateAllRowHeights();
  return true;
}

void TTextComparisonView::GridSelectCell(int row) {
  if (row == FLastFramedRow) return;
  grdDiff->InvalidateRow(FLastFramedRow);
  grdDiff->InvalidateRow(row);
  FLastFramedRow = row;
}

bool TTextComparisonView::IsGridSurface(QObject* watched) const {
  return watched == grdDiff->viewport() || watched == grdDiff->horizontalHeader()->viewport();
}

void TTextComparisonView::GridMouseDown(QWidget* surface, QMouseEvent* event) {
  FInColResize = false;
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = surface->mapTo(grdDiff, event->position().toPoint());
  int col = -1;
  int row = -1;
  if (!grdDiff->MouseToCell(point, col, row)) return;
  FLastMouseCol = col;
  FLastMouseRow = row;
  const QRect cell = grdDiff->CellRect(col, row);
  if (row == 0 && col >= 0 && col < grdDiff->ColCount() - 1 && std::abs(point.x() - (cell.left() + cell.width())) <= 4)
    FInColResize = true;
}

void TTextComparisonView::GridMouseUp(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FInColResize) UpdateAllRowHeights();
  FInColResize = false;
}

bool TTextComparisonView::GridKeyDown(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ShowsFolders()) {
    emit FolderRowActivated();
    return true;
  }
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
    BeginCellEdit(grdDiff->Col(), grdDiff->Row());
    return true;
  }
  if (event->matches(QKeySequence::Copy)) {
    const int row = grdDiff->Row();
    const int col = grdDiff->Col();
    // A copy of its own: the line would keep the whole block of lines it is part of alive.
    if (row > 0 && IsSideColumn(col)) {
      const QString text = grdDiff->Cells(col, row);
      QGuiApplication::clipboard()->setText(QString(text.constData(), text.size()));
    }
    return true;
  }
  if (event->key() == Qt::Key_Escape && FCellEditor->isVisible()) {
    EndCellEdit(false);
    return true;
  }
  if (event->key() == Qt::Key_Escape && !pnlFindBar->isHidden()) {
    pnlFindBar->Close();
    return true;
  }
  return false;
}

bool TTextComparisonView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  bool swallowed = false;
  if (watched == grdDiff && type == QEvent::KeyPress) {
    FRun([&] { swallowed = GridKeyDown(static_cast<QKeyEvent*>(event)); });
  } else if (watched == FCellEditor && type == QEvent::KeyPress) {
    FRun([&] { swallowed = CellEditorKeyDown(static_cast<QKeyEvent*>(event)); });
  } else if (watched == FCellEditor && type == QEvent::FocusOut) {
    FRun([&] { CellEditorExit(static_cast<QFocusEvent*>(event)->reason()); });
  } else if (type == QEvent::MouseButtonPress && IsGridSurface(watched)) {
    GridMouseDown(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
  } else if (type == QEvent::MouseButtonRelease && IsGridSurface(watched)) {
    GridMouseUp(static_cast<QMouseEvent*>(event));
  }
  return swallowed || QWidget::eventFilter(watched, event);
}

int TTextComparisonView::MovedCounterpartRow() const {
  return FFolders ? -1 : grdDiff->Model().MovedCounterpart(grdDiff->Row());
}
