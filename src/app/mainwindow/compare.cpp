// The main window's text comparison: the Compare button, the text mode, filling the grid, the
// statistics and saving a side.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "view/diffgrid.h"
#include "text/filebytes.h"
#include "workspace/alignment.h"
#include "workspace/comparechoice.h"
#include "workspace/unifiedpatch.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

bool TfrmMain::AskAboutUnsavedChanges(const QString& question) {
  return !FWorkspace.UnsavedChanges() || SaveOrDiscard(question);
}

bool TfrmMain::SaveOrDiscard(const QString& question) {
  switch (FUi.AskSaveChanges(Translate(question) + kCrLf + Translate(QStringLiteral("Current changes will be lost.")))) {
    case scSave: return SaveUnsavedSides();
    case scDiscard: return true;
    default: return false;
  }
}

void TfrmMain::UpdateHistories(const QString& leftPath, const QString& rightPath, int mode) {
  for (auto [side, path] : {std::pair{sdLeft, leftPath}, std::pair{sdRight, rightPath}}) {
    QStringList items = History(side);
    UpdatePathHistory(items, path, THistoryUpdate(mode));
    SetHistory(side, items);
  }
}

bool TfrmMain::ReadPathBoxes(QString& leftPath, QString& rightPath, const QString& emptyMessage) {
  leftPath = PathAsNamed(cmbLeft->currentText());
  rightPath = PathAsNamed(cmbRight->currentText());
  if (!leftPath.isEmpty() && !rightPath.isEmpty()) return true;
  FUi.ShowMessage(mkWarning, Translate(emptyMessage));
  return false;
}

void TfrmMain::miAutomatically1Click() { btnCompareClick(); }

void TfrmMain::btnCompareClick() { CompareInMode(cmAutomatic); }

void TfrmMain::miAsTextFiles1Click() { CompareInMode(cmText); }

// Every comparison asked for from the path boxes: the question about unsaved changes, the paths
// (a warning when either box is empty), the choice of what to compare them as (an error when they
// do not fit the mode), the comparison, and the path histories: the Compare button moves the
// paths to the top, the menu entries keep the places of paths the histories hold already.
void TfrmMain::CompareInMode(TCompareMode mode) {
  FLastMode = mode;
  const bool folders = mode == cmFolders;
  if (!AskAboutUnsavedChanges(folders ? QStringLiteral("Compare the specified folders?")
                                      : QStringLiteral("Load and compare the specified files?")))
    return;
  const QString empty = mode == cmAutomatic ? QStringLiteral("Please select both left and right files or folders.")
                        : folders           ? QStringLiteral("Please select both left and right folders.")
                                            : QStringLiteral("Please select both left and right files.");
  QString left, right;
  if (!ReadPathBoxes(left, right, empty)) return;
  bool reading = false;
  const TComparisonChoice choice = ChooseComparison(mode, left, right, [this, &reading] {
    FUi.SetPointer(crHourGlass);
    reading = true;
  });
  if (!choice.Refusal.isEmpty()) {
    FUi.ShowMessage(mkError, choice.Refusal);
    return;
  }
  // The folder command starts afresh; the automatic mode has asked about the changes already.
  if (folders) FWorkspace.DiscardUnsavedChanges();
  switch (choice.Kind) {
    case acFolders: CompareFolders(left, right); break;
    case acDocuments: CompareDocuments(left, right); break;
    case acBinary: CompareBinaryFiles(left, right); break;
    default: CompareTextFiles(left, right); break;
  }
  // A comparison that stopped at a message leaves no hourglass behind; documents or a large pair
  // may still be read in the background.
  if (reading) FUi.SetPointer(ExtractionInProgress() || OpeningInProgress() ? crAppStart : crDefault);
  // The keys walk the outcome at once.
  if (Grid()->focusPolicy() != Qt::NoFocus) Grid()->setFocus();
  UpdateHistories(left, right, mode == cmAutomatic ? huMoveToTop : huInsertIfAbsent);
  SaveSettings();
}

// Checks the two paths the way the text and document comparisons start; false after a message.
bool TfrmMain::CheckComparedFiles(const QString& leftPath, const QString& rightPath) {
  if (leftPath.isEmpty() || rightPath.isEmpty()) {
    FUi.ShowMessage(mkWarning, Translate(QStringLiteral("Please select both left and right files.")));
    return false;
  }
  const QString missing = MissingFileText(leftPath, rightPath);
  if (missing.isEmpty()) return true;
  FUi.ShowMessage(mkError, missing);
  return false;
}

// Shows the grid in place of the getting-started panel and switches to a new text comparison; a
// comparison still waiting for its texts or files ends.
void TfrmMain::StartTextComparison() {
  EndBackgroundWaits();
  ShowComparison(FWorkspace);
  // The sides are replaced: an edit still open belongs to lines that are going away.
  FTextView->EndCellEdit(false);
  SetComparisonCommandsEnabled(true);
}

void TfrmMain::CompareTextFiles(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  StartTextComparison();
  // Nothing paints until the new rows are filled in: the old sides' text goes before the new is read.
  FTextView->ReleaseSides();
  FWorkspace.CompareTextFiles(leftPath, rightPath);
  if (FWorkspace.OpeningInProgress()) return BeginOpeningWait();
  FUi.SetPointer(crDefault);
  ShowIdenticalOrNote();
  ShowStatistics(FWorkspace.LineCountPrefix(), true);
}

// Two files that are neither text nor documents: the status line and a box say whether their
// bytes differ. There are no lines to merge, edit or save.
void TfrmMain::CompareBinaryFiles(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  ShowComparison(FWorkspace);
  FTextView->EndCellEdit(false);
  SetComparisonCommandsEnabled(false);
  FWorkspace.CompareBinaryFiles(leftPath, rightPath);
  FUi.SetPointer(crDefault);
  ShowStatistics(QString(), false);
  FUi.ShowMessage(mkInformation, StatusText());
}

void TfrmMain::ShowStatistics(const QString& prefix, bool showSummary) {
  const QString status = FWorkspace.StatusText(prefix);
  lblStatus->setText(status);
  if (FWorkspace.Binary()) return;
  // The whole line, also where the window is too narrow for it.
  lblStatus->setToolTip(status);
  FTextView->UpdateFormatStrip();
  // Rows all equal have had their one box already (ShowIdenticalOrNote); the summary can be
  // turned off, and the status line then reports alone.
  const QString summary = FWorkspace.SummaryText(prefix);
  if (showSummary && !summary.isEmpty() && FWorkspace.HasDifferences()) ShowSummaryBox(FUi, summary);
}

// Rows that are all equal: the files are identical, or the box says how they differ all the same.
void TfrmMain::ShowIdenticalOrNote() {
  if (FWorkspace.HasDifferences()) return;
  const QString note = FWorkspace.EqualRowsNote().Text;
  FUi.ShowMessage(mkInformation, note.isEmpty() ? Translate(QStringLiteral("The files are identical.")) : note);
}

void TfrmMain::btnSaveLeftClick() { SaveSide(sdLeft); }

void TfrmMain::btnSaveRightClick() { SaveSide(sdRight); }

// The name the save chooser proposes: the path box's file, or for a document's extracted text the
// document's name with ".txt" appended, so that the document itself is never proposed.
std::pair<QString, QString> TfrmMain::ProposedSaveName(TSide side) const {
  const TSideSource& source = FWorkspace.Source(side);
  if (source.IsDocument) {
    const QFileInfo document(source.Path);
    return {QDir::toNativeSeparators(document.absolutePath()), document.fileName() + QStringLiteral(".txt")};
  }
  return SplitFolderAndName(PathBox(side)->currentText());
}

void TfrmMain::SaveSide(TSide side) {
  if (!SaveApplies() || SaveSideAs(side).isEmpty()) return;
  const QString saved[SideCount] = {Translate(QStringLiteral("Left file saved as %s.")),
                                    Translate(QStringLiteral("Right file saved as %s."))};
  lblStatus->setText(FormatText(saved[side], {FWorkspace.EncName(side)}));
}

// The file saved to is the side's file from now on: its path box names it too.
QString TfrmMain::SaveSideAs(TSide side) {
  const auto [folder, name] = ProposedSaveName(side);
  const QString path = FUi.ChooseSaveFile(folder, name);
  if (path.isEmpty() || !WriteSide(side, path)) return QString();
  PathBox(side)->setEditText(QDir::toNativeSeparators(path));
  return path;
}

bool TfrmMain::WriteSide(TSide side, const QString& path) {
  if (!FWorkspace.CanSaveInOwnEncoding(side)) {
    // ANSI cannot hold every character the side now has: writing it would replace them.
    const QString question[SideCount] = {
        Translate(QStringLiteral("The left side holds characters that its encoding (%s) cannot store.")),
        Translate(QStringLiteral("The right side holds characters that its encoding (%s) cannot store."))};
    if (!FUi.Confirm(FormatText(question[side], {FWorkspace.EncName(side)}) + kCrLf +
                     Translate(QStringLiteral("Save it as UTF-8 instead?"))))
      return false;
    FWorkspace.SwitchToUtf8(side);
  }
  FWorkspace.SaveSide(side, path);
  return true;
}

// The comparison as the two sides now stand, unsaved changes included, as a unified patch from
// the left file to the right one, proposed beside the left file.
void TfrmMain::mmSavePatchClick() {
  if (!SaveApplies()) return;
  FTextView->CloseCellEditorKeepingTyping();
  FTextView->WithCurrentRows([this] { SavePatch(); });
}

// Rows that a failed recomputation left behind are aligned again for the patch.
void TfrmMain::SavePatch() {
  const TDiffItems rows = FWorkspace.RowsCurrent() ? FWorkspace.DiffItems()
                                                   : AlignSides(FWorkspace.Text(sdLeft), FWorkspace.Text(sdRight),
                                                                 FWorkspace.CurrentDiffOptions());
  const auto [folder, name] = SplitFolderAndName(PathAsNamed(cmbLeft->currentText()));
  const QString path = FUi.ChooseSaveFile(folder, name + QStringLiteral(".patch"));
  if (path.isEmpty()) return;
  const auto side = [this](TSide which) {
    const QString& file = FWorkspace.Source(which).Path;
    return PatchSide(FWorkspace, which, file, QFileInfo(file).lastModified());
  };
  WriteFileBytes(path, UnifiedPatch(side(sdLeft), side(sdRight), rows));
  lblStatus->setText(FormatText(Translate(QStringLiteral("Patch saved as %s.")), {QDir::toNativeSeparators(path)}));
}
