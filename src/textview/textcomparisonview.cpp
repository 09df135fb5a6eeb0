#include "textview/textcomparisonview.h"

#include "syntax/syntaxhighlighter.h"

#include "i18n/translations.h"
#include "view/colorvalue.h"
#include "view/diffgrid.h"
#include "view/diffoverview.h"
#include "view/celltext.h"
#include "view/findbar.h"
#include "workspace/navigation.h"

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
#include <utility>

namespace {

constexpr int kLineNumberWidth = 120;

}  // namespace

TTextComparisonView::TTextComparisonView(TTextComparison& comparison, TUserInterface& ui, TCommandRunner run,
                                         QWidget* parent)
    : QWidget(parent), FComparison(comparison), FUi(ui), FRun(std::move(run)) {
  CreateGrid();
  CreateCellEditor();
  CreateFindBar();
  CreateOverview();
  CreateFormatStrip();
  sbText = new QScrollBar(Qt::Horizontal, this);
  sbText->setObjectName(QStringLiteral("sbText"));
  sbText->hide();
  connect(sbText, &QScrollBar::valueChanged, grdDiff, &TDiffGrid::SetTextScroll);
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
  UpdateTextScrollRange();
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
  FUndoPositions.clear();
  grdDiff->Model().ReleaseLines();
}

TGridPosition TTextComparisonView::Position() const { return {grdDiff->Row(), grdDiff->Col(), grdDiff->TopRow()}; }

// The grid follows a change: it keeps where it stood for the change's undo step and goes back
// there when the step is undone; an edited line shows its new text until the rows arrive.
void TTextComparisonView::ChangeMade(const TChangeReport& change) {
  if (change.Kind != TChangeReport::crUndo) {
    FUndoPositions.append({change.Step, Position()});
    // The selected cell stays on its side's text.
    if (change.SidesSwapped && IsSideColumn(grdDiff->Col())) grdDiff->SetCol(ColumnCount - grdDiff->Col());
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
  grdDiff->ShowRowWhole(row);
  ShowChangeOfTallRow(row);
  ShowChangeOfLongLine(row);
}

bool TTextComparisonView::Wrapping() const { return grdDiff->Wrapping(); }

void TTextComparisonView::SetWrapping(bool wrap) {
  CloseCellEditorKeepingTyping();
  grdDiff->SetWrapping(wrap);
  sbText->setValue(0);
  UpdateTextScrollRange();
}

// The scroll bar reaches the end of the longest line of either side in the narrower text column.
void TTextComparisonView::UpdateTextScrollRange() {
  const bool wanted = !grdDiff->Wrapping() && !FFolders;
  qsizetype longest = 0;
  if (wanted)
    for (TSide side : AllSides()) {
      const TLineStore& text = FComparison.Text(side);
      text.ForEachLine(0, text.size(), [&longest](QByteArrayView line) { longest = std::max(longest, line.size()); });
    }
  const int view = std::max(1, std::min(grdDiff->TextWidth(1), grdDiff->TextWidth(2)));
  const int range = wanted ? std::max(0, UnwrappedWidthOf(longest, grdDiff->font()) - view) : 0;
  sbText->setRange(0, range);
  sbText->setPageStep(view);
  sbText->setSingleStep(std::max(1, grdDiff->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 4));
  if (sbText->isHidden() == (range > 0)) {
    sbText->setVisible(range > 0);
    LayoutGridArea();
  }
}

// Unwrapped, the changed part of a changed line is scrolled into view, on the side of the
// selected column (the left one when no side's column is selected).
void TTextComparisonView::ShowChangeOfLongLine(int row) {
  if (grdDiff->Wrapping() || FFolders || grdDiff->Model().RowKind(row) != dkDifferent) return;
  const TChangeRange range = grdDiff->Model().ChangeRange(row);
  if (range.Start < 0) return;
  const int col = IsSideColumn(grdDiff->Col()) ? grdDiff->Col() : ColumnOf(sdLeft);
  ShowTextOf(col, row, range.Start, 4);
}

// Unwrapped, the characters from `start` on come into view when they are not: a third of the
// column in from its left edge.
void TTextComparisonView::ShowTextOf(int col, int row, qsizetype start, qsizetype length) {
  if (grdDiff->Wrapping() || FFolders) return;
  const QString text = grdDiff->Cells(col, row);
  const int x = UnwrappedTextX(text, grdDiff->font(), start);
  const int end = UnwrappedTextX(text, grdDiff->font(), start + length);
  const int view = grdDiff->TextWidth(col);
  if (x >= sbText->value() && end <= sbText->value() + view) return;
  sbText->setValue(std::max(0, x - view / 3));
}

void TTextComparisonView::GoToLine(TSide side, int line) {
  const TDiffItems& items = ShownRows();
  // The first row whose line on the side is the one asked for or later.
  const auto at = std::find_if(items.cbegin(), items.cend(), [side, line](const TDiffItem& item) {
    return LineOf(item, side) >= line;
  });
  const int item = at != items.cend() ? int(at - items.cbegin()) : int(items.size()) - 1;
  if (item < 0) return;
  grdDiff->SetCol(ColumnOf(side));
  CenterOnRow(item + 1);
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

// The room of the two text columns: the grid's inside less the row numbers and, while rows are
// shown, the vertical scroll bar.
int TTextComparisonView::TextColumnsRoom() const {
  const int scrollBar = FScrollBarRoom ? grdDiff->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  return GridClientWidth() - grdDiff->ColWidth(0) - scrollBar;
}

// Both text columns get the same width, so that a line wraps alike on either side; an odd pixel
// stays unused at the right.
void TTextComparisonView::HalveColumns(bool scrollBarRoom) {
  FScrollBarRoom = scrollBarRoom;
  grdDiff->SetColWidth(1, TextColumnsRoom() / 2);
}

bool TTextComparisonView::FollowColumnWidths(bool scrollBarRoom) {
  const int col1 = grdDiff->ColWidth(1);
  const bool halved = col1 == TextColumnsRoom() / 2;
  const bool roomChanged = std::exchange(FScrollBarRoom, scrollBarRoom) != scrollBarRoom;
  // Halved columns stay halved when the scroll bar comes or goes.
  if (roomChanged && halved) HalveColumns(scrollBarRoom);
  if (!roomChanged && std::pair(col1, grdDiff->ColWidth(2)) == FColumnWidths) return false;
  FColumnWidths = {grdDiff->ColWidth(1), grdDiff->ColWidth(2)};
  // A halved grid keeps its columns alike; after a drag of the border the right one takes the rest.
  const int room = TextColumnsRoom();
  const int col2 = grdDiff->ColWidth(1) == room / 2 ? room / 2 : room - grdDiff->ColWidth(1);
  const bool widthChanged = col2 != grdDiff->ColWidth(2);
  grdDiff->SetColWidth(2, col2);
  UpdateTextScrollRange();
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
