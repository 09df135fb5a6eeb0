#pragma once
// The main window: a frame that binds the tool bar, menus and grid to the subsystems. It shows a
// comparison workspace (src/workspace: the sides, the rows, the options, the undo history); its
// handlers read the widgets, call the workspace and show the outcome.

#include "common/userinterface.h"
#include "view/colorvalue.h"
#include "workspace/comparechoice.h"
#include "workspace/foldercomparison.h"
#include "workspace/recovery.h"
#include "workspace/textcomparison.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QTimer;
class TDiffGrid;
class TDiffOverview;
class TDocumentExtraction;
struct TExtraction;
class TFindBar;
class TFolderView;
class TfrmSettings;
struct TSettingsRecord;

// Where the grid stood: kept for each undo step and gone back to when the step is undone.
struct TGridPosition {
  qint32 SelectedRow = 0;
  qint32 SelectedCol = 0;
  qint32 TopRow = 0;
};

// Stands for a file chooser: the folder it opens in.
struct TOpenDialog {
  QString InitialDir;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

public:
  // The user interface is the window's link to message boxes, pointers, choosers and the shell;
  // the window does not own it.
  explicit TfrmMain(TUserInterface& ui, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Runs a command under the application's general error handler: an error raised in it is
  // shown in an error box and the command stops there.
  void RunCommand(const std::function<void()>& command);

  // Ends the program without the question about unsaved changes (nobody is there to answer):
  // the unsaved changes go into the recovery file first, and the window closes.
  void EndWithoutAsking();
  // Offers the unsaved changes that earlier runs kept in recovery files, newest first; true when
  // a comparison was restored from one.
  bool OfferRecovery();
  // The recovery file of this window's unsaved changes.
  const TRecoveryKeeper& Recovery() const { return FRecovery; }

  // Puts two paths into the path boxes (the program's command line).
  void SetPaths(const QString& left, const QString& right);

  // The comparison the window shows.
  TTextComparison& Workspace() { return FWorkspace; }
  const TTextComparison& Workspace() const { return FWorkspace; }
  TFolderComparisonModel& Folders() { return FFolders; }
  // The comparison shown.
  const TComparison& Shown() const { return *FShown; }

  // Command handlers.
  void btnCompareClick();
  void miAutomatically1Click();
  void miAsTextFiles1Click();
  void btnSaveLeftClick();
  void btnSaveRightClick();
  void mmSavePatchClick();
  void mmSaveClick();
  void mmFindClick();
  void mmFindNextClick();
  void mmFindPreviousClick();
  void btnPrevDiffClick();
  void btnNextDiffClick();
  void btnFirstDiffClick();
  void btnLastDiffClick();
  void btnInfoClick();
  void mmExitClick();
  void lbHomepageURLClick();
  void mmSupportClick();
  void mmTutorialClick();
  void btnBrowseLeftClick();
  void btnBrowseRightClick();
  void SpeedButton1MouseUp();
  void miAsFolders1Click();
  void miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click();
  void btnLeftToRightClick();
  void btnRightToLeftClick();
  void btnAllLeftDiffsToRightClick();
  void btnAllRightDiffsToLeftClick();
  void btnUndoClick();
  void ActionUndoExecute();
  void grdDiffDblClick();
  void btnSettingsClick();
  // A row of the folder comparison: compares its two files, as if their paths had been typed.
  void OpenFolderPair();
  // A node of the folder tree: its two files compared, or a file on one side beside an empty side.
  void OpenFolderNode(int node);
  // Compare > Folders as a Tree: the tree, or the flat list of rows in the grid.
  void mmFolderTreeClick();
  TFolderView* FolderView() const { return FFolderView; }
  bool ShowsFolderTree() const;
  void mmBackToFoldersClick();
  void mmBrowseLeftFolderClick();
  void mmBrowseRightFolderClick();

  // The grid and its rows.
  TDiffGrid* Grid() const { return grdDiff; }
  QString StatusText() const;
  int BaseRowHeight() const;
  void FormResize();
  void Timer1Timer();
  void UpdateAllRowHeights();
  void UpdateRowHeight(int row);
  void CenterOnRow(int row);

  // The comparisons as the window starts them, and what it shows of their rows.
  void CompareTextFiles(const QString& leftPath, const QString& rightPath);
  void CompareFolders(const QString& leftRoot, const QString& rightRoot);
  void CompareDocuments(const QString& leftPath, const QString& rightPath);
  void CompareBinaryFiles(const QString& leftPath, const QString& rightPath);
  void FillGridRows();
  void ShowStatistics(const QString& prefix, bool showSummary);
  void ShowIdenticalOrNote();

  // The settings dialog, created once after the window; created on first use when none is given.
  void SetSettingsDialog(TfrmSettings* dialog);
  TfrmSettings& SettingsDialog();

  // Settings file.
  const QString& SettingsFileInUse() const { return FSettingsFilePath; }
  void LoadSettings();
  void SaveSettings();
  TSettingsRecord CurrentSettings() const;
  void ApplySettings(const TSettingsRecord& record, int fieldsRead);

  void ApplyLanguage();
  void BuildLanguageMenu();
  void LanguageMenuItemClick(QAction* sender);
  void SaveCurrentLanguage();

  bool RecomputationInProgress() const { return FWorkspace.RecomputationInProgress(); }
  // A document comparison waits for the Tika server's texts; the window stays usable meanwhile.
  bool ExtractionInProgress() const { return FExtraction != nullptr; }
  // The status bar's Cancel (and Esc): ends that wait at once; the sides stay empty.
  void btnCancelExtractionClick();

  // In-cell editing.
  void BeginCellEdit(int col, int row);
  void EndCellEdit(bool accept);
  QPlainTextEdit* CellEditor() const { return FCellEditor; }

signals:
  // A document comparison has shown its outcome, or was cancelled.
  void ExtractionEnded();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:

  void FormCreate();
  void FormDestroy();
  void NameControls();
  void ResizeToDesign();
  void CreateToolBar();
  void CreatePathRow();
  void CreateGrid();
  void CreateGettingStarted();
  void CreateStatusBar();
  void CreateMenus();
  void CreatePopup();
  QAction* AddMenuEntry(QMenu* menu, void (TfrmMain::*handler)(), const QKeySequence& shortcut = {});
  QToolButton* AddToolButton(const QString& picture, void (TfrmMain::*handler)(), int width = 50);
  void LayoutClientArea();
  void SetComparisonCommandsEnabled(bool textCommands);
  void ShowGrid();
  bool IsGridSurface(QObject* watched) const;

  // Before unsaved changes would be lost: the question with Save, Discard and Cancel. True when
  // the command may go on: every side was saved, or the changes are to be discarded.
  bool AskAboutUnsavedChanges(const QString& question);
  // The question itself; Save also writes what is being typed in the cell editor.
  bool SaveOrDiscard(const QString& question);
  // Writes every side with unsaved changes to its file, as File > Save does; true when no side
  // holds unsaved changes afterwards.
  bool SaveUnsavedSides();
  bool EditorHoldsTyping() const;
  // The trimmed paths of the two boxes; false after the warning when either is empty.
  bool ReadPathBoxes(QString& leftPath, QString& rightPath, const QString& emptyMessage);
  void CompareInMode(TCompareMode mode);
  QStringList History(TSide side) const;
  void SetHistory(TSide side, const QStringList& items);
  bool CheckComparedFiles(const QString& leftPath, const QString& rightPath);
  void StartTextComparison();

  // The document comparison's wait for the texts (documents.cpp).
  void DocumentsExtracted(const QString& leftPath, const TExtraction& left, const QString& rightPath,
                          const TExtraction& right);
  void EndExtraction();
  void CreateExtractionCancel();
  void PlaceExtractionCancel();
  void UpdateHistories(const QString& leftPath, const QString& rightPath, int mode);
  std::pair<QString, QString> ProposedSaveName(TSide side) const;
  void SaveSide(TSide side);
  // Asks for a name and writes the side there; the path written, empty when nothing was.
  QString SaveSideAs(TSide side);
  // Writes the side to the path, first asking to switch to UTF-8 where its encoding cannot hold
  // its characters; false when the user declined.
  bool WriteSide(TSide side, const QString& path);
  // Writes a side with unsaved changes back to its file; a document's text asks for a name.
  // The path written, empty when nothing was.
  QString SaveSideInPlace(TSide side);
  void SavePatch();

  // The caption names the compared files or folders and marks sides with unsaved changes.
  void ConnectCaption();
  void UpdateCaption();
  QString ComparisonCaption() const;

  void CreateFindBar();
  void FindText(bool forward);
  void FindInShownRows(bool forward);
  void FindBarClosed();

  // The overview strip beside the grid and the grid area that it, the find bar and the grid share.
  void CreateOverview();
  void LayoutGridArea(const QRect& area);
  void PlaceOverview();
  bool OverviewWanted() const;
  void UpdateOverviewRows();
  void UpdateOverviewFrame();

  // What the rows do not show: the sides' formats and the ignore options (comparisonnotes.cpp).
  void CreateFormatStrip();
  int FormatStripHeight() const;
  bool FormatStripWanted() const;
  void UpdateFormatStrip();
  void PlaceFormatLabels();
  void CreateIgnoreEntries();
  void ApplyIgnoreEntryTexts();
  void UpdateIgnoreEntries();
  void SetIgnoreOption(int index, bool on);

  // The status bar's field with the selected row's line numbers.
  void CreateLineNumberField();
  void UpdateLineNumbers();
  void PlaceLineNumberField();
  void BrowseSide(TSide side);
  void SetLineNumbersShown(bool shown);
  void SetGridFont(const QString& face, int points, TColorValue colour);
  void CentreOnScreenAt(const QPoint& point);
  bool LineNumbersShown() const;

  void ConnectWorkspace();
  bool ShowsFolders() const { return FShown == &FFolders; }
  const TDiffItems& ShownRows() const { return ShowsFolders() ? FFolders.Rows() : FWorkspace.DiffItems(); }
  void ShowRows();
  void ChangeMade(const TChangeReport& change);
  void RecomputationFinished();
  void RecomputationFailed(const QString& reason);
  // Runs a command that reads the rows once they describe the sides: at once, or (with the busy
  // pointer meanwhile) when the running recomputation's rows have been shown.
  void WithCurrentRows(const std::function<void()>& command);

  // The folder comparison's tree and the file pairs of its rows (folders.cpp, folderpair.cpp).
  void CreateFolderView();
  void ApplyFolderViewLanguage();
  void UpdateFolderViewShown();
  void FolderFilterChanged(const TFolderFilter& filter);
  void OpenPair(const std::optional<TFolderPair>& pair);
  void CompareWithEmptySide(const TFolderPair& pair);
  void ConnectFolderPairs();
  void FinishOpeningPair(const TFolderPair& pair);
  void UpdateBackToFolders();

  // Following the compared files on disk (diskchanges.cpp).
  void ConnectDiskChanges();
  void FileChangedOnDisk(TSide side, TDiskChange change);
  bool EditorOnSide(TSide side) const;
  bool SideHoldsChanges(TSide side) const;

  // Getting paths into the path boxes: Enter, drops and the folder choosers (pathinput.cpp).
  void ConnectPathInput();
  // The path box whose text field is `watched`; none for another object.
  QComboBox* PathBoxOf(QObject* watched) const;
  // A text field of the window that would take dropped paths as text.
  bool IsTextField(QObject* watched) const;
  bool PathDragEvent(QComboBox* box, QDropEvent* event);
  void BrowseFolder(TSide side);

  TGridPosition GridPosition() const;
  void ChangeStarted();
  bool StartMerge();
  void CopyBlockCommand(TSide from);
  void CopySideCommand(TSide from);
  void UndoLastMerge();

  void CreateCellEditor();
  bool GetEditableLineIndex(int col, int row, int& lineIndex);
  void OpenCellEditor(int col, int row, int lineIndex);
  void DropOpenEdit();
  void PlaceCellEditor(int col, int row);
  void CommitCellEdit();
  void CloseCellEditor();
  // Closes an open cell editor; typing in it is committed as an edit of its line.
  void CloseCellEditorKeepingTyping();
  bool grdDiffKeyDown(QKeyEvent* event);
  bool CellEditorKeyDown(QKeyEvent* event);
  void CellEditorExit(Qt::FocusReason reason);

  void ApplyGridColors();
  int GridClientWidth() const;
  void InvalidateGridRow(int row);
  void grdDiffSelectCell(int col, int row);
  void grdDiffMouseDown(QWidget* surface, QMouseEvent* event);
  void grdDiffMouseUp(QMouseEvent* event);
  QColor ColorOf(TColorValue value) const;

  TUserInterface& FUi;
  TTextComparison FWorkspace;
  TFolderComparisonModel FFolders;
  TComparison* FShown = &FWorkspace;
  TRecoveryKeeper FRecovery{FWorkspace};

  // Tool bar.
  QWidget* Panel1 = nullptr;
  QToolButton* btnCompare = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* btnPrevDiff = nullptr;
  QToolButton* btnNextDiff = nullptr;
  QToolButton* btnFirstDiff = nullptr;
  QToolButton* btnLastDiff = nullptr;
  QToolButton* btnLeftToRight = nullptr;
  QToolButton* btnRightToLeft = nullptr;
  QToolButton* btnAllLeftDiffsToRight = nullptr;
  QToolButton* btnAllRightDiffsToLeft = nullptr;
  QToolButton* btnUndo = nullptr;
  QToolButton* btnSaveLeft = nullptr;
  QToolButton* btnSaveRight = nullptr;
  QToolButton* btnSettings = nullptr;
  QToolButton* btnInfo = nullptr;
  QLabel* VirtualImage1 = nullptr;
  QLabel* Label1 = nullptr;

  // Path row.
  QLabel* StaticText1 = nullptr;
  QComboBox* cmbLeft = nullptr;
  QToolButton* btnBrowseLeft = nullptr;
  QComboBox* cmbRight = nullptr;
  QToolButton* btnBrowseRight = nullptr;

  TDiffGrid* grdDiff = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* lblGettingStarted = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lbHomepageURL = nullptr;
  QLabel* lblLineNumbers = nullptr;
  QToolButton* btnCancelExtraction = nullptr;
  TFindBar* pnlFindBar = nullptr;
  TFolderView* FFolderView = nullptr;
  QAction* mmFolderTree = nullptr;
  TDiffOverview* pnlOverview = nullptr;
  QWidget* pnlFormats = nullptr;
  std::array<QLabel*, 2> lblFormats{};  // by TSide
  QTimer* Timer1 = nullptr;

  // Menus.
  QMenu* File1 = nullptr;
  QMenu* Compare1 = nullptr;
  QMenu* Browse1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* ools1 = nullptr;
  QMenu* Help1 = nullptr;
  QMenu* mmLanguage = nullptr;
  QAction* mmBrowseLeft = nullptr;
  QAction* mmBrowseRight = nullptr;
  QAction* mmBrowseLeftFolder = nullptr;
  QAction* mmBrowseRightFolder = nullptr;
  QAction* mmSaveLeft = nullptr;
  QAction* mmSaveRight = nullptr;
  QAction* mmSavePatch = nullptr;
  QAction* mmSave = nullptr;
  QAction* mmFind = nullptr;
  QAction* mmFindNext = nullptr;
  QAction* mmFindPrevious = nullptr;
  QAction* mmExit = nullptr;
  QAction* mmAutomatically1 = nullptr;
  QAction* mmAsTextFiles1 = nullptr;
  QAction* mmAsComplexDocumentsegPDFDOCXetcwithTIKA1 = nullptr;
  QAction* mmAsFolders1 = nullptr;
  QAction* mmBackToFolders = nullptr;
  QAction* mmPrevDiff = nullptr;
  QAction* mmNextDiff = nullptr;
  QAction* mmFirstDiff = nullptr;
  QAction* mmLastDiff = nullptr;
  QAction* mmEditSelected = nullptr;
  QAction* mmUndo = nullptr;
  QAction* mmLeftToRight = nullptr;
  QAction* mmRightToLeft = nullptr;
  QAction* mmAllLeftDiffsToRight = nullptr;
  QAction* mmAllRightDiffsToLeft = nullptr;
  QAction* mmSettings = nullptr;
  QAction* mmTutorial = nullptr;
  QAction* mmSupport = nullptr;
  QAction* mmWebsite = nullptr;
  QAction* mmInfo = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* miAutomatically1 = nullptr;
  QAction* miAsTextFiles1 = nullptr;
  QAction* miAsComplexDocumentsegPDFDOCXetcwithTIKA1 = nullptr;
  QAction* miAsFolders1 = nullptr;
  QAction* ActionUndo = nullptr;
  std::array<QAction*, 6> mmIgnore{};  // the comparison options, in the order of TDiffOptions

  // In-cell editor; the edit goes to the line it was opened on.
  QPlainTextEdit* FCellEditor = nullptr;
  qint32 FEditingRow = -1;
  qint32 FEditingCol = -1;
  qint32 FEditingLine = -1;
  bool FInCellEditCommit = false;

  // Where the grid stood before each change that can be undone, by undo step.
  QList<std::pair<quint64, TGridPosition>> FUndoPositions;

  TOpenDialog dlgOpen1;
  TOpenDialog dlgopen2;

  // Grid layout.
  qint32 iColWidth1 = 0;
  qint32 iColWidth2 = 0;
  bool FInColResize = false;
  qint32 FLastMouseCol = -1;
  qint32 FLastMouseRow = -1;
  qint32 FLastFramedRow = -1;

  TColorValue fColorAddedLines = 0;
  TColorValue fColorRemovedLines = 0;
  TColorValue fColorChangedLines = 0;
  TColorValue fColorDifferentTextInLine = 0;
  TColorValue FGridFontColor = 0;
  int FDefaultFontSize = 11;
  QString FSettingsFilePath;
  QPointer<TfrmSettings> FSettingsDialog;
  TDocumentExtraction* FExtraction = nullptr;
  QObject* FEscapeCancels = nullptr;
  bool FKeepStoredColumns = false;
  bool FCloseWithoutAsking = false;
};
