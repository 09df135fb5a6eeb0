#pragma once
// The main window: the frame (menus, tool bar, path boxes, status bar, the getting-started panel)
// around the active comparison and its view. It holds a text comparison and a folder comparison
// (src/workspace), shows the active one on a page of its own, and routes each command to that
// comparison's view or model; a command that does not apply to the active kind beeps or says so.

#include "common/userinterface.h"
#include "textview/textcomparisonview.h"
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
class QProgressBar;
class QToolButton;
class QTimer;
class TDiffGrid;
class TDocumentExtraction;
struct TExtraction;
class TFolderView;
class TfrmSettings;
struct TSettingsRecord;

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
  // Offers to repair the files that earlier runs were writing in place when they ended.
  void OfferInterruptedSaves();
  // The recovery file of this window's unsaved changes.
  const TRecoveryKeeper& Recovery() const { return FRecovery; }

  // Puts two paths into the path boxes (the program's command line).
  void SetPaths(const QString& left, const QString& right);
  // One path on the command line (a file manager hands over what was selected): it goes into the
  // left box, the status line says so, and the right box waits for the other.
  void OpenWithOnePath(const QString& path);

  // The comparison the window shows.
  TTextComparison& Workspace() { return FWorkspace; }
  const TTextComparison& Workspace() const { return FWorkspace; }
  TFolderComparisonModel& Folders() { return FFolders; }
  // The comparison shown.
  const TComparison& Shown() const { return *FShown; }
  TComparisonKind ActiveKind() const { return FShown->Kind(); }
  // The view of the text comparison; it shows a folder comparison's rows as well.
  TTextComparisonView& TextView() const { return *FTextView; }

  // Command handlers.
  void btnCompareClick();
  void miAutomatically1Click();
  void miAsTextFiles1Click();
  void btnSaveLeftClick();
  void btnSaveRightClick();
  void mmSavePatchClick();
  // File > "Save Comparison as Report...": the comparison as one HTML page to share.
  void mmSaveReportClick();
  void mmSaveClick();
  void mmFindClick();
  void mmGoToLineClick();
  void mmWrapLinesClick();
  void mmFindNextClick();
  void mmFindPreviousClick();
  void btnPrevDiffClick();
  void btnNextDiffClick();
  // Goes to the row at the other end of the moved block that holds the selected row.
  void mmMovedCounterpartClick();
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
  void btnRedoClick();
  void ActionRedoExecute();
  void grdDiffDblClick();
  void btnSettingsClick();
  // A row of the folder comparison: compares its two files, as if their paths had been typed.
  void OpenFolderPair();
  // A node of the folder tree: its two files compared, or a file on one side beside an empty side.
  void OpenFolderNode(int node);
  // Compare > Folders as a Tree: the tree, or the flat list of rows in the grid.
  void mmFolderTreeClick();
  void mmSyntaxColoursClick();
  TFolderView* FolderView() const { return FFolderView; }
  bool ShowsFolderTree() const;
  void mmBackToFoldersClick();
  void mmBrowseLeftFolderClick();
  void mmBrowseRightFolderClick();
  void mmCompareAgainClick();
  void mmSwapSidesClick();
  void mmDeleteBlockClick();
  // Opens a merge window on three files and an output, chosen in turn.
  void mmMergeThreeFilesClick();

  // The grid and its rows.
  TDiffGrid* Grid() const { return FTextView->Grid(); }
  QString StatusText() const;
  // A note in the status bar, until the next comparison or command replaces it.
  void ShowStatusNote(const QString& note);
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
  // A document comparison waits for the documents' texts; the window stays usable meanwhile.
  bool ExtractionInProgress() const { return FExtraction != nullptr; }
  // The status bar's Cancel (and Esc): ends that wait at once; the sides stay empty.
  void btnCancelExtractionClick();
  // A large pair of files is read and aligned in the background; the same Cancel (and Esc) stops
  // it, and the sides stay empty.
  bool OpeningInProgress() const { return FWorkspace.OpeningInProgress(); }
  void btnCancelOpeningClick();

  // In-cell editing.
  void BeginCellEdit(int col, int row);
  void EndCellEdit(bool accept);
  QPlainTextEdit* CellEditor() const { return FTextView->CellEditor(); }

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
  void CreatePages();
  void CreateGettingStarted();
  void CreateStatusBar();
  void CreateClientLayout();
  void CreateMenus();
  void CreatePopup();
  QAction* AddMenuEntry(QMenu* menu, void (TfrmMain::*handler)(), const QKeySequence& shortcut = {});
  QToolButton* AddToolButton(const QString& picture, void (TfrmMain::*handler)(), int width = 50);
  void LayoutClientArea();
  void SetTabOrder();
  // The grid's context menu: the block and line commands on the cell under the pointer.
  void ConnectGridMenu();
  void ShowGridMenu(const QPoint& at);
  void LayoutPages();
  void SetComparisonCommandsEnabled(bool textCommands);
  // Shows the comparison on its page in place of the getting-started panel.
  void ShowComparison(TComparison& comparison);
  // The one answer to a command that does not apply to a folder comparison: a beep (merges, undo,
  // edit) or, for saving, the note that saving is not available; false when the command stops.
  bool TextCommandApplies();
  bool SaveApplies();
  QComboBox* PathBox(TSide side) const;
  TOpenDialog& OpenDialog(TSide side);

  // Before unsaved changes would be lost: the question with Save, Discard and Cancel. True when
  // the command may go on: every side was saved, or the changes are to be discarded.
  bool AskAboutUnsavedChanges(const QString& question);
  // The question itself; Save also writes what is being typed in the cell editor.
  bool SaveOrDiscard(const QString& question);
  // Writes every side with unsaved changes to its file, as File > Save does; true when no side
  // holds unsaved changes afterwards.
  bool SaveUnsavedSides();
  // The trimmed paths of the two boxes; false after the warning when either is empty.
  bool ReadPathBoxes(QString& leftPath, QString& rightPath, const QString& emptyMessage);
  void CompareInMode(TCompareMode mode);
  QStringList History(TSide side) const;
  void SetHistory(TSide side, const QStringList& items);
  bool CheckComparedFiles(const QString& leftPath, const QString& rightPath);
  void StartTextComparison();
  // Shows the comparison a recovery file kept; this run keeps its changes from then on.
  void RestoreComparison(const TRecoveryFile& file);

  // The document comparison's wait for the texts (documents.cpp).
  void DocumentsExtracted(const QString& leftPath, const TExtraction& left, const QString& rightPath,
                          const TExtraction& right, int used);
  void EndExtraction();
  void CreateExtractionCancel();
  // The status bar's Cancel and Esc while the window waits for work in the background.
  void OfferCancel(std::function<void()> cancel);
  void WithdrawCancel();
  void CancelWait();
  // The wait for a large pair (opening.cpp).
  void CreateOpeningProgress();
  void BeginOpeningWait();
  void EndOpeningWait();
  void OpeningEnded(const std::exception_ptr& error);
  void EndBackgroundWaits();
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
  void SaveReport();
  void SavePatch();

  // The caption names the compared files or folders and marks sides with unsaved changes.
  void ConnectCaption();
  void UpdateCaption();
  QString ComparisonCaption() const;

  // The options that leave differences out, as entries of the Compare menu (ignoreoptions.cpp).
  void CreateIgnoreEntries();
  void ApplyIgnoreEntryTexts();
  void UpdateIgnoreEntries();
  void SetIgnoreOption(int index, bool on);

  // Who extracts the documents' text, as entries of the Compare menu (documents.cpp): automatically,
  // the built-in readers or the Tika server; kept in the key store.
  void CreateExtractorEntries();
  void ApplyExtractorEntryTexts();
  void SetExtractor(int extractor);
  // The status line while the texts are extracted: who does it, and how far it is (-1: unknown).
  void ExtractionProgress(int extractor, int percent);

  // The status bar's field with the selected row's line numbers.
  void CreateLineNumberField();
  void UpdateLineNumbers();
  void BrowseSide(TSide side);
  void SetLineNumbersShown(bool shown);
  void SetGridFont(const QString& face, int points, TColorValue colour);
  void CentreOnScreenAt(const QPoint& point);
  void ApplyGridColors();

  void ConnectWorkspace();
  void SidesSwapped();
  bool ShowsFolders() const { return ActiveKind() == ckFolders; }
  // The view has shown new rows: the status bar, the caption and the menu follow.
  void RowsShown();
  void RecomputationFinished();
  void RecomputationFailed(const QString& reason);

  // The file pairs of a folder comparison (folderpair.cpp).
  // The folder comparison's tree (folders.cpp) and the file pairs of its rows (folderpair.cpp).
  void CreateFolderView();
  void ApplyFolderViewLanguage();
  void UpdateFolderViewShown();
  void FolderFilterChanged(const TFolderFilter& filter);
  void CompareFoldersAgain();
  void OpenPair(const std::optional<TFolderPair>& pair);
  void CompareWithEmptySide(const TFolderPair& pair);
  void ConnectFolderPairs();
  void FinishOpeningPair(const TFolderPair& pair);
  void UpdateBackToFolders();

  // Following the compared files on disk (diskchanges.cpp).
  void ConnectDiskChanges();
  void FileChangedOnDisk(TSide side, TDiskChange change);
  bool SideHoldsChanges(TSide side) const;

  // Getting paths into the path boxes: Enter, drops and the folder choosers (pathinput.cpp).
  void ConnectPathInput();
  // The path box whose text field is `watched`; none for another object.
  QComboBox* PathBoxOf(QObject* watched) const;
  // A text field of the window that would take dropped paths as text.
  bool IsTextField(QObject* watched) const;
  bool PathDragEvent(QComboBox* box, QDropEvent* event);
  void BrowseFolder(TSide side);

  void ChangeStarted();
  bool StartMerge();
  void CopyBlockCommand(TSide from);
  void CopySideCommand(TSide from);
  void UndoLastMerge();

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
  QToolButton* btnRedo = nullptr;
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

  // The client area between the tool bar and the status bar: a page per kind of comparison, under
  // the getting-started panel before the first one.
  QWidget* FPages = nullptr;
  TTextComparisonView* FTextView = nullptr;
  TFolderView* FFolderView = nullptr;
  QAction* mmFolderTree = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* lblGettingStarted = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lbHomepageURL = nullptr;
  QLabel* lblLineNumbers = nullptr;
  QToolButton* btnCancelExtraction = nullptr;
  QProgressBar* pbOpening = nullptr;
  QTimer* FOpeningTimer = nullptr;
  QTimer* Timer1 = nullptr;

  // Menus.
  QMenu* File1 = nullptr;
  QMenu* Compare1 = nullptr;
  QMenu* View1 = nullptr;
  QAction* mmSyntaxColours = nullptr;
  QMenu* Browse1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* ools1 = nullptr;
  QAction* mmWrapLines = nullptr;
  QAction* mmGoToLine = nullptr;
  QMenu* Help1 = nullptr;
  QMenu* mmLanguage = nullptr;
  QAction* mmBrowseLeft = nullptr;
  QAction* mmBrowseRight = nullptr;
  QAction* mmBrowseLeftFolder = nullptr;
  QAction* mmBrowseRightFolder = nullptr;
  QAction* mmMergeThreeFiles = nullptr;
  QAction* mmSaveLeft = nullptr;
  QAction* mmSaveRight = nullptr;
  QAction* mmSavePatch = nullptr;
  QAction* mmSaveReport = nullptr;
  QAction* mmSave = nullptr;
  QAction* mmCompareAgain = nullptr;
  QAction* mmSwapSides = nullptr;
  QAction* mmDeleteBlock = nullptr;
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
  QAction* mmMovedCounterpart = nullptr;  // "Other End of Moved Block"
  QAction* mmFirstDiff = nullptr;
  QAction* mmLastDiff = nullptr;
  QAction* mmEditSelected = nullptr;
  QAction* mmUndo = nullptr;
  QAction* mmRedo = nullptr;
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
  QAction* ActionRedo = nullptr;
  std::array<QAction*, 6> mmIgnore{};  // the comparison options, in the order of TDiffOptions
  QMenu* mmDocumentText = nullptr;
  std::array<QAction*, 3> mmExtractor{};  // in the order of TExtractor

  // How the last comparison was asked for: Compare Again asks the same.
  TCompareMode FLastMode = cmAutomatic;

  TOpenDialog dlgOpen1;
  TOpenDialog dlgopen2;

  TColorValue fColorAddedLines = 0;
  TColorValue fColorRemovedLines = 0;
  TColorValue fColorChangedLines = 0;
  TColorValue fColorDifferentTextInLine = 0;
  TColorValue fColorEqualLines = clWindow;  // kept in the key store, outside the settings file
  TColorValue FGridFontColor = 0;
  int FDefaultFontSize = 11;
  QString FSettingsFilePath;
  QPointer<TfrmSettings> FSettingsDialog;
  TDocumentExtraction* FExtraction = nullptr;
  QObject* FEscapeCancels = nullptr;
  std::function<void()> FCancelWait;  // what the Cancel button and Esc run; none while nothing waits
  bool FKeepStoredColumns = false;
  bool FCloseWithoutAsking = false;
};
