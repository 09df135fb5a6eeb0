// The main window's folder comparison.

#include "app/mainwindow/tfrmmain.h"
#include "folders/folderlisting.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"
#include "workspace/comparechoice.h"

#include <QFileInfo>
#include <QLabel>

void TfrmMain::miAsFolders1Click() { CompareInMode(cmFolders); }

void TfrmMain::CompareFolders(const QString& leftRoot, const QString& rightRoot) {
  EndExtraction();
  FTextView->EndCellEdit(false);
  SetComparisonCommandsEnabled(false);
  FUi.SetPointer(crHourGlass);
  FWorkspace.Leave();
  ShowComparison(FFolders);
  FFolders.Compare(leftRoot, rightRoot);
  FUi.SetPointer(crDefault);
  lblStatus->setText(FFolders.StatusText());
  if (!FFolders.HasDifferences())
    FUi.ShowMessage(mkInformation, Translate(QStringLiteral("The folders are identical (no different files).")));
}
