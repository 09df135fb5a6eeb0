// Edit > Find: the find bar under the grid and the search through both sides' lines. A match
// selects its row on the side that holds it and centres it as the difference navigation does;
// the text found is marked in its cell, and in a row taller than the grid the line holding it is
// scrolled into the middle.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"
#include "view/diffgrid.h"
#include "view/findbar.h"
#include "workspace/search.h"

namespace {

// A folder comparison shows each row's relative path on the sides that have the file.
TDiffItems FolderSearchItems(const TDiffItems& items) {
  TDiffItems rows = items;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i].LeftIndex >= 0) rows[i].LeftIndex = int(i);
    if (rows[i].RightIndex >= 0) rows[i].RightIndex = int(i);
  }
  return rows;
}

}  // namespace

void TfrmMain::CreateFindBar() {
  pnlFindBar = new TFindBar(centralWidget());
  pnlFindBar->setObjectName(QStringLiteral("pnlFindBar"));
  pnlFindBar->hide();
  pnlFindBar->Field()->installEventFilter(this);
  connect(pnlFindBar, &TFindBar::FindNext, this, [this] { RunCommand([this] { FindText(true); }); });
  connect(pnlFindBar, &TFindBar::FindPrevious, this, [this] { RunCommand([this] { FindText(false); }); });
  connect(pnlFindBar, &TFindBar::Closed, this, [this] { FindBarClosed(); });
}

// The folder tree finds names by typing them; the bar searches the grid's rows.
void TfrmMain::mmFindClick() {
  if (ShowsFolderTree()) return FUi.Beep();
  pnlFindBar->Open();
  LayoutClientArea();
}

void TfrmMain::mmFindNextClick() { FindText(true); }

void TfrmMain::mmFindPreviousClick() { FindText(false); }

void TfrmMain::FindBarClosed() {
  grdDiff->Model().ClearFound();
  LayoutClientArea();
  grdDiff->setFocus(Qt::OtherFocusReason);
}

// From the selected row on; without a text to look for, the bar opens to take one.
void TfrmMain::FindText(bool forward) {
  if (ShowsFolderTree()) return FUi.Beep();
  if (pnlFindBar->Text().isEmpty()) {
    mmFindClick();
    return;
  }
  if (pnlFindBar->isHidden()) {
    pnlFindBar->show();
    LayoutClientArea();
  }
  CloseCellEditorKeepingTyping();
  // The rows must describe the lines they point into.
  WithCurrentRows([this, forward] { FindInShownRows(forward); });
}

void TfrmMain::FindInShownRows(bool forward) {
  const TFindQuery query{pnlFindBar->Text(), pnlFindBar->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive};
  const int from = grdDiff->Row() - 1;
  const TFindDirection direction = forward ? fdForward : fdBackward;
  TFindMatch match;
  if (ShowsFolders()) {
    const QStringList& paths = FFolders.Listing().Paths;
    match = FindInRows(FolderSearchItems(FFolders.Rows()), paths, paths, query, from, direction);
  } else {
    if (!FWorkspace.RowsCurrent()) {
      FUi.Beep();
      return;
    }
    match = FindInRows(FWorkspace.DiffItems(), FWorkspace.LeftLines(), FWorkspace.RightLines(), query, from, direction);
  }
  if (match.Item < 0) {
    pnlFindBar->ShowNote(Translate(QStringLiteral("Not found")));
    return;
  }
  CenterOnRow(match.Item + 1);
  const int col = match.Side == sdLeft ? 1 : 2;
  grdDiff->SetCol(col);
  grdDiff->ShowFoundText(col, match.Item + 1, match.Start, match.Length);
  if (!match.Wrapped) pnlFindBar->ShowNote({});
  else if (forward) pnlFindBar->ShowNote(Translate(QStringLiteral("Continued from the top")));
  else pnlFindBar->ShowNote(Translate(QStringLiteral("Continued from the bottom")));
}
