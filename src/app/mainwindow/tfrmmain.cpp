/*
 * Builds and runs the main comparison window. The constructor creates the tool bar, pages, path
 * row, status bar and menus, connects the workspace, folder view and disk watching, and calls
 * FormCreate last to load settings. Every button, menu entry and grid command goes through
 * RunCommand, which shows exceptions as error messages and holds disk-change reports until the
 * command ends. The central widget and the pages send their resize events here, so
 * LayoutClientArea and LayoutPages lay the area out again. Text commands stay disabled until
 * SetComparisonCommandsEnabled runs, and Panel2's visibility decides whether the comparison page
 * fills the area.
 */
#include "app/mainwindow/tfrmmain.h"

#include "app/appicons.h"
#include "common/appinfo.h"
#include "common/varnoqueerror.h"
#include "folderview/folderview.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "view/diffgrid.h"
#include "view/findbar.h"
#include "workspace/comparechoice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Line break used to join the getting-started caption and the lines of the About box.
const QString kCrLf = QStringLiteral("\r\n");

// Sizes of the window's design.
constexpr int kClientWidth = 1138;
// Height below the menu bar only; ResizeToDesign adds the menu bar's own height to it.
constexpr int kClientHeight = 606;
// Height of the tool bar panel and of each tool button, the bubble image and Label1, so they all
// fill the bar's full height.
constexpr int kToolBarHeight = 51;
constexpr int kStatusBarHeight = 28;
// Top of the path boxes and browse buttons in the central widget's coordinates. This is 8 pixels
// below the 51-pixel tool bar, so the row lies over the top edge of the pages.
constexpr int kPathRowTop = 59;
// Added once before each group's first button.
constexpr int kToolGroupGap = 8;

// Sizes are given in pixels, like the design's other measures, rather than in points.
QFont DesignFont(int pixelSize, const QString& family = QStringLiteral("Tahoma")) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  return font;
}


}  // namespace

// The order of the calls matters. The page and grid must exist before CreateMenus, which applies
// the stored syntax and wrapping state to them. The progress bar, cancel button and line-number
// field must exist before CreateClientLayout puts them in the status bar. NameControls runs only
// after every control it names exists.
TfrmMain::TfrmMain(TUserInterface& ui, QWidget* parent) : QMainWindow(parent), FUi(ui) {
  setCentralWidget(new QWidget(this));
  centralWidget()->installEventFilter(this);
  setFont(DesignFont(11));
  CreateToolBar();
  CreatePages();
  CreatePathRow();
  CreateStatusBar();
  CreateExtractionCancel();
  CreateOpeningProgress();
  CreateMenus();
  CreatePopup();
  // Ticks every 100 ms once FormCreate starts it; FormDestroy stops it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  NameControls();
  ConnectWorkspace();
  CreateLineNumberField();
  CreateClientLayout();
  ConnectCaption();
  CreateFolderView();
  ConnectFolderPairs();
  ConnectDiskChanges();
  ConnectPathInput();
  ConnectGridMenu();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  // Settings are saved first, while every control they are read from still exists.
  FormDestroy();
  // The tree shows the folder comparison's entries: it goes before the comparison does.
  delete FFolderView;
  // The pages route their commands through this window and show its workspace: they go while
  // both still exist, not in the base class's destructor after them.
  delete FPages;
}

// Every command from a button, menu entry or page runs here. Exceptions of other types than the
// three caught ones are not handled here.
void TfrmMain::RunCommand(const std::function<void()>& command) {
  // A file changed on disk is taken up once the command is over.
  const TDiskReportHold hold(FWorkspace);
  // The hold lives until this method returns, so a disk change is reported only after a failed
  // command too.
  try {
    command();
  } catch (const EVarnoqueError& error) {
    // A command that threw may have left a busy pointer set, so each handler sets the pointer back
    // first.
    FUi.SetPointer(crDefault);
    FUi.ShowMessage(mkError, error.Message());
  } catch (const std::bad_alloc&) {
    FUi.SetPointer(crDefault);
    FUi.ShowMessage(mkError, Translate(QStringLiteral("Out of memory.")));
  } catch (const std::exception& error) {
    FUi.SetPointer(crDefault);
    // what() is read as UTF-8.
    FUi.ShowMessage(mkError, QString::fromUtf8(error.what()));
  }
}

void TfrmMain::FormCreate() {
  setWindowTitle(appinfo::Title() + QLatin1Char(' ') + appinfo::VersionText());
  lbHomepageURL->setText(appinfo::WebAddress());
  // Kept as the grid's starting size, read before LoadSettings can change anything.
  FDefaultFontSize = Grid()->font().pointSize();
  lblGettingStarted->setText(Translate(QStringLiteral("Select 2 Files or 2 Folders")) + kCrLf +
                             Translate(QStringLiteral("Then click on \"Compare\"")));
  // The stored line filters reach the workspace before any comparison runs.
  TDiffOptions options;
  options.LineFilters = TLineFilters(StoredLineFilters());
  FWorkspace.SetDiffOptions(options);
  FFolders.SetCompareContents(StoredCompareFolderContents());
  // The line colours start at their defaults; only the equal-lines colour comes from the stored
  // settings here.
  fColorAddedLines = clDefaultAddedLines;
  fColorRemovedLines = clDefaultRemovedLines;
  fColorChangedLines = clDefaultChangedLines;
  fColorDifferentTextInLine = clDefaultDifferentText;
  fColorEqualLines = StoredEqualLinesColor();
  FGridFontColor = clWindowText;
  ResizeToDesign();
  LoadSettings();
  lblStatus->setText(Translate(QStringLiteral("Ready.")));
  Timer1->start();
  // Captions are applied after the language menu exists, since entries were created with empty
  // texts.
  BuildLanguageMenu();
  ApplyLanguage();
  SetTabOrder();
}

// Tab walks the path boxes, the Compare button and the grid, and goes on from the grid.
void TfrmMain::SetTabOrder() {
  // TabFocus lets Tab reach the button while a click still leaves the focus where it was;
  // AddToolButton had set NoFocus.
  btnCompare->setFocusPolicy(Qt::TabFocus);
  // Without this, Tab would move between the grid's cells and never leave the grid.
  Grid()->setTabKeyNavigation(false);
  setTabOrder(cmbLeft, cmbRight);
  setTabOrder(cmbRight, btnCompare);
  setTabOrder(btnCompare, Grid());
  cmbLeft->setFocus();
}

// The design's client area: 1138 x 606 below the menu bar. The menu bar is as high as its
// captions, so they are set first.
namespace {
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 400;
}  // namespace

void TfrmMain::ResizeToDesign() {
  ApplyLanguage();
  // For example, a menu bar whose size hint is 22 pixels high gives a window 628 pixels high.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  // Below this the path boxes and both columns would no longer all fit.
  setMinimumSize(kMinimumWidth, kMinimumHeight);
}

void TfrmMain::FormDestroy() {
  // The timer stops before settings are written, so no tick runs during shutdown.
  Timer1->stop();
  SaveSettings();
}

// Closing asks before unsaved changes, or typing still open in the cell editor, are lost.
void TfrmMain::closeEvent(QCloseEvent* event) {
  bool close = true;
  // Closing needs no question when FCloseWithoutAsking is set or nothing would be lost.
  if (!FCloseWithoutAsking && (FWorkspace.UnsavedChanges() || FTextView->EditorHoldsTyping())) {
    // Stays false if SaveOrDiscard throws: RunCommand shows the error and the window stays open.
    close = false;
    RunCommand([&] { close = SaveOrDiscard(QStringLiteral("Exit without saving?")); });
    // Changes given up leave no recovery file behind.
    if (close) FWorkspace.DiscardUnsavedChanges();
  }
  if (close) event->accept();
  else event->ignore();
}

void TfrmMain::EndWithoutAsking() {
  // Recovery data is written first, because the close that follows skips the save question.
  FRecovery.WriteNow();
  FCloseWithoutAsking = true;
  // A window that is asking whether to close already (its box just ended) ends with the program.
  if (!close()) QCoreApplication::exit(0);
}

void TfrmMain::mmExitClick() { close(); }

// ---------------------------------------------------------------------------------------------
// The window's design

// Every control carries its field's name as its object name, so tests and tools find it.
void TfrmMain::NameControls() {
// Stringizes the field: VARNOQUE_NAME(btnCompare) sets the object name "btnCompare". Every listed
// field must already point at a control.
#define VARNOQUE_NAME(control) control->setObjectName(QStringLiteral(#control))
  VARNOQUE_NAME(btnCompare); VARNOQUE_NAME(SpeedButton1); VARNOQUE_NAME(btnPrevDiff); VARNOQUE_NAME(btnNextDiff);
  VARNOQUE_NAME(btnFirstDiff); VARNOQUE_NAME(btnLastDiff); VARNOQUE_NAME(btnLeftToRight);
  VARNOQUE_NAME(btnRightToLeft); VARNOQUE_NAME(btnAllLeftDiffsToRight); VARNOQUE_NAME(btnAllRightDiffsToLeft);
  VARNOQUE_NAME(btnUndo); VARNOQUE_NAME(btnRedo); VARNOQUE_NAME(btnSaveLeft); VARNOQUE_NAME(btnSaveRight); VARNOQUE_NAME(btnSettings);
  VARNOQUE_NAME(btnInfo); VARNOQUE_NAME(VirtualImage1); VARNOQUE_NAME(Label1); VARNOQUE_NAME(StaticText1);
  VARNOQUE_NAME(cmbLeft); VARNOQUE_NAME(btnBrowseLeft); VARNOQUE_NAME(cmbRight); VARNOQUE_NAME(btnBrowseRight);
  VARNOQUE_NAME(lblGettingStarted); VARNOQUE_NAME(pnlBottom); VARNOQUE_NAME(lblStatus); VARNOQUE_NAME(lbHomepageURL);
  VARNOQUE_NAME(File1); VARNOQUE_NAME(Compare1); VARNOQUE_NAME(Browse1); VARNOQUE_NAME(Edit1); VARNOQUE_NAME(ools1);
  VARNOQUE_NAME(Help1); VARNOQUE_NAME(mmLanguage); VARNOQUE_NAME(mmBrowseLeft); VARNOQUE_NAME(mmBrowseRight);
  VARNOQUE_NAME(mmBrowseLeftFolder); VARNOQUE_NAME(mmBrowseRightFolder); VARNOQUE_NAME(mmBackToFolders);
  VARNOQUE_NAME(mmSaveLeft); VARNOQUE_NAME(mmSaveRight); VARNOQUE_NAME(mmSavePatch); VARNOQUE_NAME(mmSaveReport); VARNOQUE_NAME(mmExit); VARNOQUE_NAME(mmAutomatically1);
  VARNOQUE_NAME(mmAsTextFiles1); VARNOQUE_NAME(mmAsComplexDocumentsegPDFDOCXetcwithTIKA1);
  VARNOQUE_NAME(mmAsFolders1); VARNOQUE_NAME(mmPrevDiff); VARNOQUE_NAME(mmNextDiff); VARNOQUE_NAME(mmFirstDiff); VARNOQUE_NAME(mmMovedCounterpart);
  VARNOQUE_NAME(mmLastDiff); VARNOQUE_NAME(mmEditSelected); VARNOQUE_NAME(mmUndo); VARNOQUE_NAME(mmRedo); VARNOQUE_NAME(mmLeftToRight);
  VARNOQUE_NAME(mmRightToLeft); VARNOQUE_NAME(mmAllLeftDiffsToRight); VARNOQUE_NAME(mmAllRightDiffsToLeft);
  VARNOQUE_NAME(mmSettings); VARNOQUE_NAME(mmTutorial); VARNOQUE_NAME(mmSupport); VARNOQUE_NAME(mmWebsite);
  VARNOQUE_NAME(mmInfo); VARNOQUE_NAME(PopupMenu1); VARNOQUE_NAME(miAutomatically1); VARNOQUE_NAME(miAsTextFiles1);
  VARNOQUE_NAME(miAsComplexDocumentsegPDFDOCXetcwithTIKA1); VARNOQUE_NAME(miAsFolders1); VARNOQUE_NAME(ActionUndo); VARNOQUE_NAME(ActionRedo);
  VARNOQUE_NAME(mmCompareAgain); VARNOQUE_NAME(mmSwapSides); VARNOQUE_NAME(mmDeleteBlock);
  VARNOQUE_NAME(Timer1); VARNOQUE_NAME(mmSave); VARNOQUE_NAME(mmFind); VARNOQUE_NAME(mmFindNext);
  VARNOQUE_NAME(mmFindPrevious); VARNOQUE_NAME(View1); VARNOQUE_NAME(mmWrapLines);
  VARNOQUE_NAME(mmGoToLine); VARNOQUE_NAME(mmMergeThreeFiles);
#undef VARNOQUE_NAME
}

// The icon is 16 pixels when the button is narrower than 32, otherwise 32: SpeedButton1 at 19 wide
// gets 16, btnCompare at 51 gets 32. Buttons take no focus, so a click leaves it in the grid or
// path box. With a null handler, no click is connected.
QToolButton* TfrmMain::AddToolButton(const QString& picture, void (TfrmMain::*handler)(), int width) {
  auto* button = new QToolButton(Panel1);
  button->setAutoRaise(true);
  button->setFixedSize(width, kToolBarHeight);
  button->setIcon(AppIcon(picture));
  button->setIconSize(width < 32 ? QSize(16, 16) : QSize(32, 32));
  button->setFocusPolicy(Qt::NoFocus);
  // The handler is copied into the lambda and called on this window through RunCommand.
  if (handler) connect(button, &QToolButton::clicked, this, [this, handler] { RunCommand([=, this] { (this->*handler)(); }); });
  return button;
}

void TfrmMain::CreateToolBar() {
  Panel1 = new QWidget(centralWidget());
  Panel1->setObjectName(QStringLiteral("Panel1"));
  btnCompare = AddToolButton(QStringLiteral("search"), &TfrmMain::btnCompareClick, 51);
  // No click handler: the event filter opens PopupMenu1 when the mouse button is released on it.
  SpeedButton1 = AddToolButton(QStringLiteral("dropdown"), nullptr, 19);
  SpeedButton1->installEventFilter(this);
  btnPrevDiff = AddToolButton(QStringLiteral("arrow-up"), &TfrmMain::btnPrevDiffClick);
  btnNextDiff = AddToolButton(QStringLiteral("arrow-down"), &TfrmMain::btnNextDiffClick);
  btnFirstDiff = AddToolButton(QStringLiteral("first"), &TfrmMain::btnFirstDiffClick);
  btnLastDiff = AddToolButton(QStringLiteral("last"), &TfrmMain::btnLastDiffClick);
  btnLeftToRight = AddToolButton(QStringLiteral("copy-to-right"), &TfrmMain::btnLeftToRightClick);
  btnRightToLeft = AddToolButton(QStringLiteral("copy-to-left"), &TfrmMain::btnRightToLeftClick);
  btnAllLeftDiffsToRight = AddToolButton(QStringLiteral("copy-all-to-right"), &TfrmMain::btnAllLeftDiffsToRightClick);
  btnAllRightDiffsToLeft = AddToolButton(QStringLiteral("copy-all-to-left"), &TfrmMain::btnAllRightDiffsToLeftClick);
  btnUndo = AddToolButton(QStringLiteral("undo2"), &TfrmMain::btnUndoClick);
  btnRedo = AddToolButton(QStringLiteral("redo"), &TfrmMain::btnRedoClick);
  btnSaveLeft = AddToolButton(QStringLiteral("save1"), &TfrmMain::btnSaveLeftClick);
  btnSaveRight = AddToolButton(QStringLiteral("save2"), &TfrmMain::btnSaveRightClick);
  btnSettings = AddToolButton(QStringLiteral("settings"), &TfrmMain::btnSettingsClick);
  btnInfo = AddToolButton(QStringLiteral("question-mark"), &TfrmMain::btnInfoClick);
  // Small gaps between the groups: compare, browse, merge, undo and save, tools.
  const QList<QToolButton*> order{btnCompare, SpeedButton1, btnPrevDiff, btnNextDiff, btnFirstDiff,
                                  btnLastDiff, btnLeftToRight, btnRightToLeft, btnAllLeftDiffsToRight,
                                  btnAllRightDiffsToLeft, btnUndo, btnRedo, btnSaveLeft, btnSaveRight, btnSettings,
                                  btnInfo};
  // Four gaps make the five groups; each gap goes before one of these buttons.
  const QList<QToolButton*> groupStarts{btnPrevDiff, btnLeftToRight, btnUndo, btnSettings};
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 0, 10, 0);
  row->setSpacing(0);
  for (QToolButton* button : order) {
    if (groupStarts.contains(button)) row->addSpacing(kToolGroupGap);
    row->addWidget(button);
  }
  // The stretch pushes the bubble image and Label1 to the right end of the bar.
  row->addStretch(1);
  // Items 2 to 13 of the order list are btnPrevDiff through btnSaveRight. They stay disabled until
  // a comparison is shown. Compare, its drop-down, Settings and Info stay enabled.
  for (QToolButton* button : order.mid(2, 12)) button->setEnabled(false);

  VirtualImage1 = new QLabel(Panel1);
  VirtualImage1->setPixmap(AppIcon(QStringLiteral("bubble")).pixmap(QSize(24, 24)));
  VirtualImage1->setFixedSize(27, kToolBarHeight);
  VirtualImage1->setAlignment(Qt::AlignCenter);
  // Text is wrapped within a fixed 153 by 51 box, so a long text never widens the bar.
  Label1 = new QLabel(Panel1);
  Label1->setFont(DesignFont(12));
  Label1->setWordWrap(true);
  Label1->setFixedSize(153, kToolBarHeight);
  Label1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  Label1->setTextFormat(Qt::PlainText);
  row->addWidget(VirtualImage1);
  row->addWidget(Label1);
  Panel1->setFixedHeight(kToolBarHeight);
}

// The path row has fixed positions in the central widget and is not in the layout. Left box spans
// x 104 to 483 with its browse button at 489; right box spans 536 to 1060 with its button at 1069,
// all within the 1138-pixel design width.
void TfrmMain::CreatePathRow() {
  QWidget* client = centralWidget();
  StaticText1 = new QLabel(client);
  // The caption keeps to the room before the left path box; a long translation takes two lines.
  StaticText1->setGeometry(11, 53, 90, 30);
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StaticText1->setWordWrap(true);
  StaticText1->setTextFormat(Qt::PlainText);
  auto makeBox = [client](int x, int width) {
    auto* box = new QComboBox(client);
    box->setEditable(true);
    // Typing a path never adds it to the list; the list changes only through SetHistory.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    box->setGeometry(x, kPathRowTop, width, 21);
    // A long path does not make the box grow past its set width.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
  };
  auto makeBrowse = [this, client](int x, void (TfrmMain::*handler)()) {
    auto* button = new QToolButton(client);
    button->setText(QStringLiteral("..."));
    button->setGeometry(x, kPathRowTop, 34, 21);
    // The browse button's handler also runs through RunCommand.
    connect(button, &QToolButton::clicked, this, [this, handler] { RunCommand([=, this] { (this->*handler)(); }); });
    return button;
  };
  cmbLeft = makeBox(104, 380);
  btnBrowseLeft = makeBrowse(489, &TfrmMain::btnBrowseLeftClick);
  cmbRight = makeBox(536, 525);
  btnBrowseRight = makeBrowse(1069, &TfrmMain::btnBrowseRightClick);
}

// The client area: the page of the comparison shown, under the getting-started panel until the
// first comparison.
void TfrmMain::CreatePages() {
  // The event filter lays the pages out again on each of their resizes.
  FPages = new QWidget(centralWidget());
  FPages->setObjectName(QStringLiteral("pnlPages"));
  FPages->installEventFilter(this);
  // The view gets a runner, so commands started inside it are handled like the window's own.
  FTextView = new TTextComparisonView(FWorkspace, FUi, [this](const std::function<void()>& command) { RunCommand(command); },
                                      FPages);
  FTextView->setObjectName(QStringLiteral("pnlTextView"));
  CreateGettingStarted();
  // A double click does the same as the Edit menu's F2 entry.
  connect(Grid(), &TDiffGrid::doubleClicked, this, [this] { RunCommand([this] { grdDiffDblClick(); }); });
  connect(FTextView, &TTextComparisonView::FolderRowActivated, this, [this] { RunCommand([this] { OpenFolderPair(); }); });
  connect(FTextView, &TTextComparisonView::RowsShown, this, [this] { RowsShown(); });
  // A committed cell edit counts as a change and refreshes the line counts in the status line.
  connect(FTextView, &TTextComparisonView::EditCommitted, this, [this] {
    ChangeStarted();
    ShowStatistics(FWorkspace.LineCountPrefix(), false);
  });
}

void TfrmMain::CreateGettingStarted() {
  // This panel shows until the first comparison; ShowComparison hides it.
  Panel2 = new QWidget(FPages);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* middle = new QVBoxLayout(Panel2);
  middle->setContentsMargins(0, 0, 0, 0);
  lblGettingStarted = new QLabel(Panel2);
  middle->addWidget(lblGettingStarted);
  lblGettingStarted->setFont(DesignFont(15, QStringLiteral("Courier New")));
  lblGettingStarted->setAlignment(Qt::AlignCenter);
  lblGettingStarted->setWordWrap(true);
  lblGettingStarted->setTextFormat(Qt::PlainText);
}

void TfrmMain::CreateStatusBar() {
  pnlBottom = new QFrame(centralWidget());
  static_cast<QFrame*>(pnlBottom)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlBottom->setFixedHeight(kStatusBarHeight);
  lblStatus = new QLabel(pnlBottom);
  lblStatus->setTextFormat(Qt::PlainText);
  // The status line takes the room that is left, however long its text.
  lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The homepage text is set in FormCreate.
  lbHomepageURL = new QLabel(pnlBottom);
  lbHomepageURL->setTextFormat(Qt::PlainText);
  lbHomepageURL->setCursor(Qt::PointingHandCursor);
  // In the link colour of the look shown, also after a change of look.
  lbHomepageURL->setForegroundRole(QPalette::Link);
  // Through the event filter, the link underlines while hovered and opens the website on release.
  lbHomepageURL->installEventFilter(this);
}

// Tool bar on top, status bar at the bottom, the pages between; the path row lies over the top of
// the pages, where the timer places it.
void TfrmMain::CreateClientLayout() {
  auto* column = new QVBoxLayout(centralWidget());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The window may be made narrower than its tool bar: what does not fit is cut off.
  column->setSizeConstraint(QLayout::SetNoConstraint);
  // Together with SetNoConstraint, this lets the window shrink below the layout's minimum size.
  centralWidget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  column->addWidget(Panel1);
  column->addWidget(FPages, 1);
  column->addWidget(pnlBottom);
  auto* status = new QHBoxLayout(pnlBottom);
  status->setContentsMargins(8, 0, 10, 0);
  status->setSpacing(16);
  status->addWidget(lblStatus, 1);
  status->addWidget(pbOpening);
  status->addWidget(btnCancelExtraction);
  status->addWidget(lblLineNumbers);
  // Widens the gap before the website link beyond the layout's usual spacing.
  status->addSpacing(24 - 16);
  status->addWidget(lbHomepageURL);
  // Raised so the path controls draw above the pages they overlap.
  for (QWidget* pathControl : std::initializer_list<QWidget*>{StaticText1, cmbLeft, btnBrowseLeft, cmbRight, btnBrowseRight})
    pathControl->raise();
}

// The entry's caption starts empty; ApplyLanguage sets the captions. Triggering the entry runs its
// handler through RunCommand.
QAction* TfrmMain::AddMenuEntry(QMenu* menu, void (TfrmMain::*handler)(), const QKeySequence& shortcut) {
  QAction* action = menu->addAction(QString());
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [this, handler] { RunCommand([=, this] { (this->*handler)(); }); });
  return action;
}

void TfrmMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  File1 = bar->addMenu(QString());
  mmBrowseLeft = AddMenuEntry(File1, &TfrmMain::btnBrowseLeftClick);
  mmBrowseRight = AddMenuEntry(File1, &TfrmMain::btnBrowseRightClick);
  mmBrowseLeftFolder = AddMenuEntry(File1, &TfrmMain::mmBrowseLeftFolderClick);
  mmBrowseRightFolder = AddMenuEntry(File1, &TfrmMain::mmBrowseRightFolderClick);
  File1->addSeparator();
  mmMergeThreeFiles = AddMenuEntry(File1, &TfrmMain::mmMergeThreeFilesClick);
  File1->addSeparator();
  mmSave = AddMenuEntry(File1, &TfrmMain::mmSaveClick, QKeySequence(Qt::CTRL | Qt::Key_S));
  mmSaveLeft = AddMenuEntry(File1, &TfrmMain::btnSaveLeftClick);
  mmSaveRight = AddMenuEntry(File1, &TfrmMain::btnSaveRightClick);
  mmSavePatch = AddMenuEntry(File1, &TfrmMain::mmSavePatchClick);
  mmSaveReport = AddMenuEntry(File1, &TfrmMain::mmSaveReportClick);
  File1->addSeparator();
  mmExit = AddMenuEntry(File1, &TfrmMain::mmExitClick, QKeySequence(Qt::CTRL | Qt::Key_Q));

  Compare1 = bar->addMenu(QString());
  mmAutomatically1 = AddMenuEntry(Compare1, &TfrmMain::miAutomatically1Click);
  Compare1->addSeparator();
  mmAsTextFiles1 = AddMenuEntry(Compare1, &TfrmMain::miAsTextFiles1Click);
  mmAsComplexDocumentsegPDFDOCXetcwithTIKA1 =
      AddMenuEntry(Compare1, &TfrmMain::miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click);
  mmAsFolders1 = AddMenuEntry(Compare1, &TfrmMain::miAsFolders1Click);
  Compare1->addSeparator();
  mmCompareAgain = AddMenuEntry(Compare1, &TfrmMain::mmCompareAgainClick, QKeySequence(Qt::Key_F5));
  mmSwapSides = AddMenuEntry(Compare1, &TfrmMain::mmSwapSidesClick, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
  mmBackToFolders = AddMenuEntry(Compare1, &TfrmMain::mmBackToFoldersClick, QKeySequence(Qt::ALT | Qt::Key_Up));
  mmFolderTree = AddMenuEntry(Compare1, &TfrmMain::mmFolderTreeClick);
  CreateIgnoreEntries();
  CreateExtractorEntries();

  View1 = bar->addMenu(QString());
  mmSyntaxColours = AddMenuEntry(View1, &TfrmMain::mmSyntaxColoursClick);
  mmSyntaxColours->setObjectName(QStringLiteral("mmSyntaxColours"));
  mmSyntaxColours->setCheckable(true);
  // The stored syntax-colour state is applied to the grid model as soon as the entry exists.
  mmSyntaxColours->setChecked(StoredSyntaxColours());
  Grid()->Model().SetSyntaxShown(mmSyntaxColours->isChecked());
  mmWrapLines = AddMenuEntry(View1, &TfrmMain::mmWrapLinesClick);
  mmWrapLines->setCheckable(true);
  mmWrapLines->setChecked(StoredWrapLines());
  // The stored wrapping state reaches the view in the same way.
  FTextView->SetWrapping(mmWrapLines->isChecked());

  Browse1 = bar->addMenu(QString());
  mmPrevDiff = AddMenuEntry(Browse1, &TfrmMain::btnPrevDiffClick, QKeySequence(Qt::CTRL | Qt::Key_P));
  mmNextDiff = AddMenuEntry(Browse1, &TfrmMain::btnNextDiffClick, QKeySequence(Qt::CTRL | Qt::Key_N));
  Browse1->addSeparator();
  mmFirstDiff = AddMenuEntry(Browse1, &TfrmMain::btnFirstDiffClick, QKeySequence(Qt::CTRL | Qt::Key_F));
  mmLastDiff = AddMenuEntry(Browse1, &TfrmMain::btnLastDiffClick, QKeySequence(Qt::CTRL | Qt::Key_L));
  Browse1->addSeparator();
  mmMovedCounterpart = AddMenuEntry(Browse1, &TfrmMain::mmMovedCounterpartClick, QKeySequence(Qt::CTRL | Qt::Key_M));
  mmGoToLine = AddMenuEntry(Browse1, &TfrmMain::mmGoToLineClick, QKeySequence(Qt::CTRL | Qt::Key_G));

  Edit1 = bar->addMenu(QString());
  mmEditSelected = AddMenuEntry(Edit1, &TfrmMain::grdDiffDblClick, QKeySequence(Qt::Key_F2));
  Edit1->addSeparator();
  mmUndo = AddMenuEntry(Edit1, &TfrmMain::btnUndoClick);
  // Ctrl+Z itself belongs to the window-wide action below; the entry shows it.
  mmUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  // With a widget context, the entry's Ctrl+Z is shown but never competes with ActionUndo's
  // window-wide Ctrl+Z, which Qt would otherwise treat as an ambiguous shortcut.
  mmUndo->setShortcutContext(Qt::WidgetShortcut);
  mmRedo = AddMenuEntry(Edit1, &TfrmMain::btnRedoClick);
  // Both keys redo; ActionRedo copies this list below.
  mmRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // The same arrangement as undo: the window-wide ActionRedo takes these keys.
  mmRedo->setShortcutContext(Qt::WidgetShortcut);
  Edit1->addSeparator();
  mmLeftToRight = AddMenuEntry(Edit1, &TfrmMain::btnLeftToRightClick, QKeySequence(Qt::ALT | Qt::Key_Right));
  mmRightToLeft = AddMenuEntry(Edit1, &TfrmMain::btnRightToLeftClick, QKeySequence(Qt::ALT | Qt::Key_Left));
  mmAllLeftDiffsToRight =
      AddMenuEntry(Edit1, &TfrmMain::btnAllLeftDiffsToRightClick, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right));
  mmAllRightDiffsToLeft =
      AddMenuEntry(Edit1, &TfrmMain::btnAllRightDiffsToLeftClick, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left));
  mmDeleteBlock = AddMenuEntry(Edit1, &TfrmMain::mmDeleteBlockClick, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  Edit1->addSeparator();
  mmFind = AddMenuEntry(Edit1, &TfrmMain::mmFindClick, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  mmFindNext = AddMenuEntry(Edit1, &TfrmMain::mmFindNextClick, QKeySequence(Qt::Key_F3));
  mmFindPrevious = AddMenuEntry(Edit1, &TfrmMain::mmFindPreviousClick, QKeySequence(Qt::SHIFT | Qt::Key_F3));

  ools1 = bar->addMenu(QString());
  mmSettings = AddMenuEntry(ools1, &TfrmMain::btnSettingsClick);
  ools1->addSeparator();
  mmLanguage = ools1->addMenu(QString());

  Help1 = bar->addMenu(QString());
  mmTutorial = AddMenuEntry(Help1, &TfrmMain::mmTutorialClick);
  Help1->addSeparator();
  mmSupport = AddMenuEntry(Help1, &TfrmMain::mmSupportClick);
  mmWebsite = AddMenuEntry(Help1, &TfrmMain::lbHomepageURLClick);
  Help1->addSeparator();
  mmInfo = AddMenuEntry(Help1, &TfrmMain::btnInfoClick);

  // All of these entries except mmBackToFolders are enabled later by SetComparisonCommandsEnabled.
  for (QAction* entry : {mmSaveLeft, mmSaveRight, mmSavePatch, mmSaveReport, mmPrevDiff, mmNextDiff, mmFirstDiff, mmLastDiff, mmMovedCounterpart, mmEditSelected,
                         mmUndo, mmRedo, mmLeftToRight, mmRightToLeft, mmAllLeftDiffsToRight, mmAllRightDiffsToLeft, mmSave,
                         mmFind, mmFindNext, mmFindPrevious, mmBackToFolders, mmDeleteBlock, mmGoToLine})
    entry->setEnabled(false);

  // Ctrl+Z and Ctrl+Y work in the whole window, whatever the state of the entries.
  ActionUndo = new QAction(this);
  ActionUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  ActionUndo->setShortcutContext(Qt::WindowShortcut);
  connect(ActionUndo, &QAction::triggered, this, [this] { RunCommand([this] { ActionUndoExecute(); }); });
  // The action must belong to a widget for its shortcut to fire; added to the window, it works
  // from any child.
  addAction(ActionUndo);
  ActionRedo = new QAction(this);
  ActionRedo->setShortcuts(mmRedo->shortcuts());
  ActionRedo->setShortcutContext(Qt::WindowShortcut);
  connect(ActionRedo, &QAction::triggered, this, [this] { RunCommand([this] { ActionRedoExecute(); }); });
  addAction(ActionRedo);

  // F10 opens the first menu, as on other desktops.
  auto* openMenus = new QAction(this);
  openMenus->setShortcut(QKeySequence(Qt::Key_F10));
  openMenus->setShortcutContext(Qt::WindowShortcut);
  // Opens the File menu as if its title had been clicked.
  connect(openMenus, &QAction::triggered, this, [this] { menuBar()->setActiveAction(File1->menuAction()); });
  addAction(openMenus);
}

void TfrmMain::CreatePopup() {
  // The drop-down of SpeedButton1, with the same compare modes as the Compare menu.
  PopupMenu1 = new QMenu(this);
  miAutomatically1 = AddMenuEntry(PopupMenu1, &TfrmMain::miAutomatically1Click);
  // The automatic choice is marked as the menu's default action.
  PopupMenu1->setDefaultAction(miAutomatically1);
  PopupMenu1->addSeparator();
  miAsTextFiles1 = AddMenuEntry(PopupMenu1, &TfrmMain::miAsTextFiles1Click);
  miAsComplexDocumentsegPDFDOCXetcwithTIKA1 =
      AddMenuEntry(PopupMenu1, &TfrmMain::miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click);
  miAsFolders1 = AddMenuEntry(PopupMenu1, &TfrmMain::miAsFolders1Click);
}

// Lays the client area out now, as the window's size is, before the row heights are measured for
// it.
void TfrmMain::LayoutClientArea() {
  // The layout is applied at once instead of on a later layout pass.
  centralWidget()->layout()->setGeometry(centralWidget()->rect());
  // Called directly because hiding Panel2 changes the page layout without resizing FPages, so no
  // resize event would arrive.
  LayoutPages();
}

// The comparison's page fills the area. Before the first comparison the getting-started panel
// covers it, and the page is collapsed to one row of pixels under the panel: its columns still
// place the path boxes.
void TfrmMain::LayoutPages() {
  const QRect area = FPages->rect();
  Panel2->setGeometry(area);
  // For example, with an area of 1138 by 527 before the first comparison, the view gets 1138 by 1
  // at the area's top.
  FTextView->setGeometry(Panel2->isHidden() ? area : QRect(area.topLeft(), QSize(area.width(), 1)));
  FTextView->LayoutGridArea();
  // Tab never lands on the grid while the getting-started panel hides it.
  Grid()->setFocusPolicy(Panel2->isHidden() ? Qt::StrongFocus : Qt::NoFocus);
  // The folder tree lies under the path boxes, which the grid carries over its header band.
  FFolderView->setGeometry(area.adjusted(0, cmbLeft->geometry().bottom() + 4 - FPages->y(), 0, 0));
}

void TfrmMain::ShowComparison(TComparison& comparison) {
  // Only a pointer is kept; the caller's comparison must outlive its display.
  FShown = &comparison;
  // Folder rows are shown only for a folder comparison; any other kind clears them.
  FTextView->ShowFolderRows(comparison.Kind() == ckFolders ? &FFolders : nullptr);
  UpdateFolderViewShown();
  // Once Panel2 is hidden, later calls stop here; nothing in this file shows it again.
  if (Panel2->isHidden()) return;
  Panel2->hide();
  LayoutClientArea();
  // From now on the right column leaves room for the scroll bar: the next layout tick runs
  // even though no column changed.
  FTextView->ForgetColumnWidths();
}

// While a large pair is still being read there is nothing yet to change or save.
bool TfrmMain::TextCommandApplies() {
  // Applies only to a text comparison that has finished opening; otherwise it beeps and refuses.
  if (!ShowsFolders() && !OpeningInProgress()) return true;
  FUi.Beep();
  return false;
}

bool TfrmMain::SaveApplies() {
  // Opening is checked first, and refused with only a beep; a folder comparison gets an
  // explanatory message instead.
  if (OpeningInProgress()) {
    FUi.Beep();
    return false;
  }
  if (!ShowsFolders()) return true;
  FUi.ShowMessage(mkInformation, Translate(QStringLiteral("Save is not available in folder comparison mode.")));
  return false;
}

// The side indexes a two-element array, left first, so it must be one of the two sides' values.
QComboBox* TfrmMain::PathBox(TSide side) const { return std::array{cmbLeft, cmbRight}[side]; }

TOpenDialog& TfrmMain::OpenDialog(TSide side) { return *std::array{&dlgOpen1, &dlgopen2}[side]; }

// Navigation, find and go-to-line are always enabled. Copying, saving, undo and redo, editing and
// deleting follow the flag.
void TfrmMain::SetComparisonCommandsEnabled(bool textCommands) {
  for (QWidget* button : {btnPrevDiff, btnNextDiff, btnFirstDiff, btnLastDiff}) button->setEnabled(true);
  for (QAction* entry : {mmPrevDiff, mmNextDiff, mmFirstDiff, mmLastDiff, mmMovedCounterpart, mmFind, mmFindNext, mmFindPrevious, mmGoToLine})
    entry->setEnabled(true);
  for (QWidget* button : {btnLeftToRight, btnRightToLeft, btnSaveLeft, btnSaveRight, btnUndo, btnRedo, btnAllLeftDiffsToRight,
                          btnAllRightDiffsToLeft})
    button->setEnabled(textCommands);
  for (QAction* entry : {mmLeftToRight, mmRightToLeft, mmSaveLeft, mmSaveRight, mmSavePatch, mmSaveReport, mmUndo, mmRedo, mmAllLeftDiffsToRight,
                         mmAllRightDiffsToLeft, mmEditSelected, mmSave, mmDeleteBlock})
    entry->setEnabled(textCommands);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  bool swallowed = false;
  // Order matters: the area is laid out before FormResize and before the row heights are measured.
  if (watched == centralWidget() && type == QEvent::Resize) {
    LayoutClientArea();
    // std::exchange reads the flag and clears it, so a set flag skips FormResize for exactly one
    // resize.
    if (!std::exchange(FKeepStoredColumns, false)) FormResize();
    UpdateAllRowHeights();
  } else if (watched == FPages && type == QEvent::Resize) {
    LayoutPages();
  } else if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
             IsTextField(watched)) {
    // The cast holds because QDragEnterEvent and QDragMoveEvent both derive from QDropEvent. Only
    // a swallowed drag event stops here.
    swallowed = PathDragEvent(PathBoxOf(watched), static_cast<QDropEvent*>(event));
  } else if (watched == SpeedButton1 && type == QEvent::MouseButtonRelease) {
    // The release is not swallowed, so the button still handles it afterwards.
    SpeedButton1MouseUp();
  } else if (watched == lbHomepageURL) {
    const bool enter = type == QEvent::Enter;
    if (enter || type == QEvent::Leave) {
      QFont font = lbHomepageURL->font();
      // Only the underline changes with the hover; bold, italic and strike-out are forced off each
      // time.
      font.setUnderline(enter);
      font.setBold(false);
      font.setItalic(false);
      font.setStrikeOut(false);
      lbHomepageURL->setFont(font);
    }
    if (type == QEvent::MouseButtonRelease) RunCommand([this] { lbHomepageURLClick(); });
  }
  // Every event not swallowed also reaches the base class.
  if (swallowed) return true;
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Paths, links and the About box

void TfrmMain::SetPaths(const QString& left, const QString& right) {
  cmbLeft->setEditText(left);
  cmbRight->setEditText(right);
}

void TfrmMain::OpenWithOnePath(const QString& path) {
  // The right box is emptied, and focus moves there for the missing path.
  SetPaths(path, QString());
  lblStatus->setText(Translate(
      QStringLiteral("Only one path was given; it is in the left box. Choose the right file or folder and click Compare.")));
  cmbRight->setFocus(Qt::OtherFocusReason);
}

QString TfrmMain::StatusText() const { return lblStatus->text(); }

QStringList TfrmMain::History(TSide side) const {
  const QComboBox* box = PathBox(side);
  QStringList items;
  // Returns the box's list items, not its edit text.
  for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
  return items;
}

// The box keeps the text it shows while its list changes.
void TfrmMain::SetHistory(TSide side, const QStringList& items) {
  QComboBox* box = PathBox(side);
  const QString text = box->currentText();
  // Saved before the list changes, since clearing and refilling an editable box can change or
  // empty its shown text.
  box->clear();
  box->addItems(items);
  box->setEditText(text);
}

void TfrmMain::SpeedButton1MouseUp() {
  // The menu opens at the button's bottom-left corner.
  PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height())));
}

void TfrmMain::btnInfoClick() {
  const QStringList lines{
      appinfo::Title(),
      Translate(QStringLiteral("Version:")) + QLatin1Char(' ') + appinfo::VersionText(),
      QString(),
      QStringLiteral("\u00A9 ") + QString::number(QDate::currentDate().year()) + QLatin1Char(' ') +
          Translate(QStringLiteral("The Varnoque developers")),
      Translate(QStringLiteral("Website:")) + QLatin1Char(' ') + appinfo::WebHost(),
      QString(),
      Translate(QStringLiteral("This program comes without any warranty, to the extent permitted by law.")),
      QString(),
      Translate(QStringLiteral("Built with Qt")) + QLatin1Char(' ') + QString::fromLatin1(qVersion()),
  };
  FUi.ShowMessage(mkInformation, lines.join(kCrLf));
}

void TfrmMain::lbHomepageURLClick() { FUi.OpenUrl(QUrl(appinfo::WebAddress())); }

void TfrmMain::mmSupportClick() { FUi.OpenUrl(QUrl(appinfo::WebAddress() + QStringLiteral("/contact"))); }

void TfrmMain::mmTutorialClick() {
  FUi.OpenUrl(QUrl(appinfo::WebAddress() + QStringLiteral("/redirect/tutorial-varnoque.html")));
}

void TfrmMain::btnBrowseLeftClick() { BrowseSide(sdLeft); }

void TfrmMain::btnBrowseRightClick() { BrowseSide(sdRight); }

void TfrmMain::BrowseSide(TSide side) {
  QComboBox* box = PathBox(side);
  TOpenDialog& dialog = OpenDialog(side);
  // The dialog starts in the folder of the box's current path when that folder exists. Otherwise
  // it keeps the folder of the last choice.
  const QString folder = SplitFolderAndName(box->currentText()).first;
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.InitialDir = folder;
  const QString chosen = FUi.ChooseOpenFile(dialog.InitialDir);
  // Cancelling returns an empty path and changes nothing.
  if (chosen.isEmpty()) return;
  box->setEditText(QDir::toNativeSeparators(chosen));
  // Choosing /data/notes.txt, for example, makes /data the dialog's start folder next time.
  dialog.InitialDir = QFileInfo(chosen).absolutePath();
}

void TfrmMain::ShowStatusNote(const QString& note) { lblStatus->setText(note); }
