// The main window's folder comparison: the tree (or the flat list in the grid), its filter and
// what it keeps in the key store.

#include "app/mainwindow/tfrmmain.h"
#include "folders/folderlisting.h"
#include "folderview/folderview.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "textview/textcomparisonview.h"
#include "view/diffgrid.h"
#include "workspace/comparechoice.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QTreeView>

void TfrmMain::CreateFolderView() {
  FFolderView = new TFolderView(FFolders, FUi, FPages);
  FFolderView->setObjectName(QStringLiteral("FolderView"));
  FFolderView->hide();
  FFolders.SetFilter(StoredFolderFilter());
  FFolders.SetOnlyDifferences(StoredOnlyDifferences());
  mmFolderTree->setObjectName(QStringLiteral("mmFolderTree"));
  mmFolderTree->setCheckable(true);
  mmFolderTree->setChecked(true);
  connect(FFolderView, &TFolderView::OpenRequested, this, [this](int node) { RunCommand([=, this] { OpenFolderNode(node); }); });
  connect(FFolderView, &TFolderView::CompareAgainRequested, this, [this] {
    RunCommand([this] { CompareFolders(FFolders.Paths()[0], FFolders.Paths()[1]); });
  });
  connect(FFolderView, &TFolderView::FilterChanged, this,
          [this](const TFolderFilter& filter) { RunCommand([=, this] { FolderFilterChanged(filter); }); });
  connect(FFolderView, &TFolderView::CompareContentsChanged, this, [this](bool on) {
    RunCommand([=, this] {
      SaveStoredCompareFolderContents(on);
      CompareFoldersAgain();
    });
  });
  connect(&FFolders, &TFolderComparisonModel::OnlyDifferencesChanged, this, [](bool on) { SaveStoredOnlyDifferences(on); });
  // An action changed entries: the status line counts them again, the flat list shows them.
  connect(&FFolders, &TFolderComparisonModel::TreeChanged, this, [this] {
    if (!ShowsFolders()) return;
    lblStatus->setText(FFolders.StatusText());
    FTextView->ShowRows();
  });
}

void TfrmMain::ApplyFolderViewLanguage() { FFolderView->ApplyLanguage(); }

bool TfrmMain::ShowsFolderTree() const { return ShowsFolders() && mmFolderTree->isChecked(); }

// The tree takes the text view's place while it shows the folders.
void TfrmMain::UpdateFolderViewShown() {
  const bool tree = ShowsFolderTree();
  if (tree == FFolderView->isVisible()) return;
  FFolderView->setVisible(tree);
  FTextView->setVisible(!tree);
  if (tree) FFolderView->Tree()->setFocus();
  else Grid()->setFocus();
  LayoutPages();
}

// The flat list shows the rows as the actions left them.
void TfrmMain::mmFolderTreeClick() {
  if (!ShowsFolders()) return;
  FTextView->ShowRows();
  UpdateFolderViewShown();
}

void TfrmMain::FolderFilterChanged(const TFolderFilter& filter) {
  SaveStoredFolderFilter(filter);
  CompareFoldersAgain();
}

// The folders shown listed again under the stored filter and contents switch.
void TfrmMain::CompareFoldersAgain() {
  if (ShowsFolders()) CompareFolders(FFolders.Paths()[0], FFolders.Paths()[1]);
}

void TfrmMain::miAsFolders1Click() { CompareInMode(cmFolders); }

void TfrmMain::CompareFolders(const QString& leftRoot, const QString& rightRoot) {
  EndBackgroundWaits();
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
