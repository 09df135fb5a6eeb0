// From a folder comparison into the files of a row, and back to the folders.

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"
#include "workspace/comparechoice.h"
#include "workspace/navigation.h"

#include <QAction>
#include <QFileInfo>

void TfrmMain::ConnectFolderPairs() {
}

void TfrmMain::UpdateBackToFolders() { mmBackToFolders->setEnabled(FWorkspace.OpenedPair().has_value()); }

void TfrmMain::OpenFolderPair() { OpenPair(FFolders.PairOfRow(Grid()->Row() - 1)); }

void TfrmMain::OpenFolderNode(int node) { OpenPair(FFolders.PairOfNode(node)); }

// A pair is compared as if its paths had been typed; a file on one side only is shown beside an
// empty side, whose save creates the file.
void TfrmMain::OpenPair(const std::optional<TFolderPair>& pair) {
  if (!pair) {
    FUi.Beep();
    return;
  }
  if (!AskAboutUnsavedChanges(QStringLiteral("Load and compare the specified files?"))) return;
  // Asked once: the comparison finds nothing left to ask about.
  FWorkspace.DiscardUnsavedChanges();
  SetPaths(pair->LeftPath, pair->RightPath);
  try {
    if (pair->MissingSide < 0) btnCompareClick();
    else CompareWithEmptySide(*pair);
  } catch (...) {
    FinishOpeningPair(*pair);
    throw;
  }
  FinishOpeningPair(*pair);
}

void TfrmMain::CompareWithEmptySide(const TFolderPair& pair) {
  const TSide missing = TSide(pair.MissingSide);
  const TSide present = OtherSide(missing);
  StartTextComparison();
  FTextView->ReleaseSides();
  FUi.SetPointer(crHourGlass);
  FWorkspace.CompareWithEmptySide(present, pair.PathOn(present), pair.PathOn(missing));
  FUi.SetPointer(crDefault);
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
}

// A comparison that started shows the pair from its first difference on; one that stopped
// before it started leaves the folders shown, with their paths.
void TfrmMain::FinishOpeningPair(const TFolderPair& pair) {
  if (ShowsFolders()) {
    SetPaths(pair.LeftRoot, pair.RightRoot);
  } else {
    FWorkspace.SetOpenedPair(pair);
    const int first = FirstDiffRow(FWorkspace.DiffItems());
    CenterOnRow(first > 0 ? first : Grid()->FixedRows());
  }
  UpdateBackToFolders();
}

// The folders are listed again, since files may have been saved meanwhile; the tree keeps what
// was open and selected, and the pair's row is selected.
void TfrmMain::mmBackToFoldersClick() {
  const std::optional<TFolderPair> pair = FWorkspace.OpenedPair();
  if (!pair) {
    FUi.Beep();
    return;
  }
  if (!AskAboutUnsavedChanges(QStringLiteral("Compare the specified folders?"))) return;
  if (!QFileInfo(pair->LeftRoot).isDir() || !QFileInfo(pair->RightRoot).isDir()) {
    FUi.ShowMessage(mkError, Translate(QStringLiteral("Both paths must be existing folders for folder comparison.")));
    return;
  }
  FWorkspace.DiscardUnsavedChanges();
  SetPaths(pair->LeftRoot, pair->RightRoot);
  CompareFolders(pair->LeftRoot, pair->RightRoot);
  UpdateHistories(pair->LeftRoot, pair->RightRoot, huMoveToTop);
  SaveSettings();
  const int row = FFolders.RowOf(pair->RelativePath);
  if (row >= 0) CenterOnRow(row + 1);
  const int node = FFolders.NodeOf(pair->RelativePath);
  if (node >= 0) FFolderView->SelectNode(node);
}
