#pragma once
// The folder comparison as a tree: a bar with the switch that hides what is equal and the filter,
// the tree of the two folders' entries, and the commands on the selected rows (open, copy to the
// other side, move to the trash, undo, compare again) from the context menu and the keyboard.
// State and rules are the model's (TFolderComparisonModel); questions and reports go through the
// desktop (TUserInterface). What is expanded, selected and scrolled to is the view's own, and
// stays when the same folders are listed again.

#include "common/userinterface.h"
#include "view/foldertreemodel.h"
#include "view/griddelegate.h"
#include "workspace/foldercomparison.h"

#include <QSet>
#include <functional>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeView;

class TFolderView : public QWidget {
  Q_OBJECT

public:
  TFolderView(TFolderComparisonModel& model, TUserInterface& ui, QWidget* parent = nullptr);

  QTreeView* Tree() const { return tvFolders; }
  // The tree's node of the current row; the root when there is none.
  int CurrentNode() const;
  // Makes the node the current and only selected row, opening the folders above it.
  void SelectNode(int node);
  // Selects the next (or previous) differing entry after the current row; false when none.
  bool GoToDifference(bool forward);
  void GoToFirstOrLastDifference(bool last);

  void SetColors(const TGridColors& colors);
  // The texts in the language now chosen.
  void ApplyLanguage();

  // The commands, on the selected rows.
  void OpenCurrent();
  void CopySelected(TSide from);
  void RemoveSelected(TSide side);
  void UndoLastAction();

signals:
  // Enter or a double-click on a file row: the window compares it (and its partner).
  void OpenRequested(int node);
  // F5, or a changed filter: the window lists the folders again.
  void CompareAgainRequested();
  // The filter the user set; the model has it already.
  void FilterChanged(const TFolderFilter& filter);
  // The contents switch the user set; the model has it already.
  void CompareContentsChanged(bool on);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // What stays when the same folders are listed again: by path, since nodes are numbered anew.
  struct TKeptState {
    QStringList Roots;
    QSet<QString> Collapsed;
    QStringList Selected;
    QString Current;
  };

  void CreateBar();
  void CreateTree();
  void CreateMenu();
  QAction* AddCommand(const std::function<void()>& command, const QKeySequence& key = {});
  // The actions that apply to the selection enabled, the others not; or all enabled.
  void EnableActions(bool bySelection);
  void KeepState();
  void ShowNewListing();
  void ShowFilter();
  void FilterEdited();
  QList<int> SelectedNodes() const;
  // The error box that names every entry an action could not handle; nothing when all went well.
  void ReportFailures(const QString& heading, const QList<TActionFailure>& failures);

  TFolderComparisonModel& FModel;
  TUserInterface& FUi;
  TFolderTreeModel FTreeModel;
  TKeptState FKept;

  QCheckBox* chkOnlyDifferences = nullptr;
  QLabel* lblExclude = nullptr;
  QLineEdit* edtExclude = nullptr;
  QCheckBox* chkHidden = nullptr;
  QCheckBox* chkGitignore = nullptr;
  QCheckBox* chkContents = nullptr;
  QTreeView* tvFolders = nullptr;
  QMenu* mnuFolders = nullptr;
  QAction* actOpen = nullptr;
  QAction* actCopyToRight = nullptr;
  QAction* actCopyToLeft = nullptr;
  QAction* actRemoveLeft = nullptr;
  QAction* actRemoveRight = nullptr;
  QAction* actUndo = nullptr;
  QAction* actCompareAgain = nullptr;
};
