// The main window's folder comparison.

#include "app/mainwindow/tfrmmain.h"
#include "folders/folderlisting.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"
#include "workspace/comparechoice.h"

#include <QFileInfo>
#include <QLabel>

void TfrmMain::miAsFolders1Click() {
  if (!AskAboutUnsavedChanges(QStringLiteral("Compare the specified folders?"))) return;
  QString left, right;
  if (!ReadPathBoxes(left, right, QStringLiteral("Please select both left and right folders."))) return;
  if (!QFileInfo(left).isDir() || !QFileInfo(right).isDir()) {
    FUi.ShowMessage(mkError, Translate(QStringLiteral("Both paths must be existing folders for folder comparison.")));
    return;
  }
  FWorkspace.DiscardUnsavedChanges();
  CompareFolders(left, right);
  UpdateHistories(left, right, huInsertIfAbsent);
  SaveSettings();
}

void TfrmMain::CompareFolders(const QString& leftRoot, const QString& rightRoot) {
  EndExtraction();
  ShowGrid();
  EndCellEdit(false);
  SetComparisonCommandsEnabled(false);
  FUi.SetPointer(crHourGlass);
  FWorkspace.CompareFolders(leftRoot, rightRoot);
  FUi.SetPointer(crDefault);
  lblStatus->setText(FolderStatusText(FWorkspace.Folders()));
  if (!FWorkspace.HasDifferences())
    FUi.ShowMessage(mkInformation, Translate(QStringLiteral("The folders are identical (no different files).")));
}
