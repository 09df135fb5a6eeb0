#pragma once
// The merge window: a frame of its own around the merge view, with menus, a tool bar and a status
// line, that binds the merge commands to a merge comparison (src/workspace/mergecomparison.h)
// and its view (src/mergeview). Every command has a key, shown in its menu entry and tool tip.

#include "common/userinterface.h"
#include "merge/mergedocument.h"
#include "workspace/mergecomparison.h"
#include "workspace/mergerecovery.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class TMergeView;

class TfrmMerge : public QMainWindow {
  Q_OBJECT

public:
  // The user interface is the window's link to message boxes, the beep and the choosers; the
  // window does not own it.
  explicit TfrmMerge(TUserInterface& ui, QWidget* parent = nullptr);
  ~TfrmMerge() override;

  // Runs a command; an error raised in it is shown in an error box and the command stops there.
  void RunCommand(const std::function<void()>& command);

  // Reads and merges the three files (in the background: Opened follows). Save writes the output;
  // without one it asks for a file first.
  void OpenMerge(const QString& local, const QString& base, const QString& remote, const QString& output);
  TMergeComparison& Comparison() { return FComparison; }
  TMergeView* View() const { return FView; }
  QString StatusText() const;
  // The process's answer to git: 0 when the output holds the merge as saved without a conflict
  // left, 1 otherwise.
  int ExitStatus() const { return FComparison.SavedWithoutConflicts() ? 0 : 1; }
  // The session ends: the unsaved resolutions go into the recovery file and are kept for the next
  // session of this merge before the window goes.
  void KeepUnsavedWork() {
    FRecovery.WriteNow();
    FComparison.KeepResolutions();
  }
  // The recovery file of this window's unsaved resolutions.
  const TMergeRecoveryKeeper& Recovery() const { return FRecovery; }

  // Commands.
  void mmSaveClick();
  void mmCloseClick();
  void Choose(TChunkChoice choice);
  void mmUndoClick();
  void mmRedoClick();
  void mmEditLineClick();
  void mmNextChangeClick();
  void mmPreviousChangeClick();
  void mmNextConflictClick();
  void mmPreviousConflictClick();
  void mmShowBaseClick();
  // The offer of resolutions kept from an earlier session: taken, or declined.
  void btnResumeClick();
  void btnStartOverClick();
  void mmSyntaxColoursClick();

  void ApplyLanguage();

signals:
  // The merge is shown, on its first unresolved conflict.
  void Opened();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void CreateCommands();
  QAction* AddCommand(QMenu* menu, const QKeySequence& keys, const std::function<void()>& handler);
  void MergeOpened();
  void MergeFailed(const QString& message);
  // Offers the unsaved resolutions that an earlier run kept of this same merge.
  void OfferRecovery();
  QWidget* CreateResumeBar();
  void OfferKeptResolutions();
  QString ResumeOfferText() const;
  // Writes the merge to the output file; asks for the file when there is none, and first when
  // conflicts are left. True when it was written.
  bool SaveMerge();
  // Beeps when a command could not act.
  void Act(bool acted);
  void UpdateCommands();
  void UpdateStatus();
  void UpdateCaption();

  TUserInterface& FUi;
  TMergeComparison FComparison;
  TMergeRecoveryKeeper FRecovery{FComparison};
  TMergeView* FView = nullptr;
  QToolBar* FToolBar = nullptr;
  QLabel* lblStatus = nullptr;
  QFrame* pnlResume = nullptr;
  QLabel* lblResume = nullptr;
  QPushButton* btnResume = nullptr;
  QPushButton* btnStartOver = nullptr;
  QString FSavedNote;  // "Saved: ..." until the next change

  QMenu* mnFile = nullptr;
  QMenu* mnEdit = nullptr;
  QMenu* mnBrowse = nullptr;
  QMenu* mnView = nullptr;
  QAction* mmSave = nullptr;
  QAction* mmClose = nullptr;
  QAction* mmUndo = nullptr;
  QAction* mmRedo = nullptr;
  QAction* mmEditLine = nullptr;
  QAction* mmTakeLocal = nullptr;
  QAction* mmTakeBase = nullptr;
  QAction* mmTakeRemote = nullptr;
  QAction* mmTakeLocalRemote = nullptr;
  QAction* mmTakeRemoteLocal = nullptr;
  QAction* mmNextChange = nullptr;
  QAction* mmPreviousChange = nullptr;
  QAction* mmNextConflict = nullptr;
  QAction* mmPreviousConflict = nullptr;
  QAction* mmShowBase = nullptr;
  QAction* mmSyntaxColours = nullptr;
};
