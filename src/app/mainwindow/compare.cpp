// The main window's text comparison: the Compare button, the text mode, filling the grid, the
// statistics and saving a side.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"
#include "view/diffgrid.h"
#include "workspace/comparechoice.h"
#include "workspace/unifiedpatch.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsExistingFile(const QString& path) { return IsReadableFile(path); }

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

void TfrmMain::btnCompareClick() {
  if (!AskAboutUnsavedChanges(QStringLiteral("Load and compare the specified files?"))) return;
  QString left, right;
  if (!ReadPathBoxes(left, right, QStringLiteral("Please select both left and right files or folders."))) return;
  switch (ChooseByFolders(left, right)) {
    case acFolderMismatch:
      FUi.ShowMessage(mkError, Translate(QStringLiteral("Both paths must be folders for folder comparison.")));
      return;
    case acFolders:
      CompareFolders(left, right);
      break;
    default:
      FUi.SetPointer(crHourGlass);
      switch (ChooseByContent(left, right)) {
        case acDocuments: CompareDocuments(left, right); break;
        case acBinary: CompareBinaryFiles(left, right); break;
        default: CompareTextFiles(left, right); break;
      }
      // A comparison that stopped at a message leaves no hourglass behind; documents are still
      // being read in the background.
      FUi.SetPointer(ExtractionInProgress() ? crAppStart : crDefault);
      break;
  }
  UpdateHistories(left, right, huMoveToTop);
  SaveSettings();
}

void TfrmMain::miAsTextFiles1Click() { CompareFilesFromMenu(&TfrmMain::CompareTextFiles); }

// The comparison menu entries for two files: both paths must name existing files, and the
// histories keep the places of paths they hold already.
void TfrmMain::CompareFilesFromMenu(void (TfrmMain::*compare)(const QString&, const QString&)) {
  if (!AskAboutUnsavedChanges(QStringLiteral("Load and compare the specified files?"))) return;
  QString left, right;
  if (!ReadExistingFilePaths(left, right)) return;
  (this->*compare)(left, right);
  UpdateHistories(left, right, huInsertIfAbsent);
  SaveSettings();
}

// The two path boxes for the comparison menu entries: both must name existing files.
bool TfrmMain::ReadExistingFilePaths(QString& leftPath, QString& rightPath) {
  if (!ReadPathBoxes(leftPath, rightPath, QStringLiteral("Please select both left and right files."))) return false;
  if (IsExistingFile(leftPath) && IsExistingFile(rightPath)) return true;
  FUi.ShowMessage(mkError, Translate(QStringLiteral("Both paths must be existing files for files comparison.")));
  return false;
}

// Checks the two paths the way the text and document comparisons start; false after a message.
bool TfrmMain::CheckComparedFiles(const QString& leftPath, const QString& rightPath) {
  if (leftPath.isEmpty() || rightPath.isEmpty()) {
    FUi.ShowMessage(mkWarning, Translate(QStringLiteral("Please select both left and right files.")));
    return false;
  }
  for (auto [path, message] : {std::pair{leftPath, "Left file does not exist."}, {rightPath, "Right file does not exist."}}) {
    if (IsExistingFile(path)) continue;
    FUi.ShowMessage(mkError, Translate(QString::fromLatin1(message)));
    return false;
  }
  return true;
}

// Shows the grid in place of the getting-started panel and switches to a new text comparison; a
// document comparison still waiting for its texts ends.
void TfrmMain::StartTextComparison() {
  EndExtraction();
  ShowGrid();
  // The sides are replaced: an edit still open belongs to lines that are going away.
  EndCellEdit(false);
  SetComparisonCommandsEnabled(true);
}

void TfrmMain::CompareTextFiles(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  StartTextComparison();
  // Nothing paints until the new rows are filled in: the old sides' text goes before the new is read.
  grdDiff->Model().ReleaseLines();
  FWorkspace.CompareTextFiles(leftPath, rightPath);
  FUi.SetPointer(crDefault);
  ShowIdenticalOrNote();
  ShowStatistics(FWorkspace.LineCountPrefix(), true);
}

// Two files that are neither text nor documents: the status line and a box say whether their
// bytes differ. There are no lines to merge, edit or save.
void TfrmMain::CompareBinaryFiles(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  ShowGrid();
  EndCellEdit(false);
  SetComparisonCommandsEnabled(false);
  FWorkspace.CompareBinaryFiles(leftPath, rightPath);
  FUi.SetPointer(crDefault);
  ShowStatistics(QString(), false);
  FUi.ShowMessage(mkInformation, StatusText());
}

// The grid shows the workspace's rows, sized: text rows, or the files of a folder comparison.
void TfrmMain::FillGridRows() {
  if (FWorkspace.FolderMode()) {
    const TFolderComparison& folders = FWorkspace.Folders();
    QStringList texts[2];
    for (int side : {0, 1})
      for (qsizetype row = 0; row < folders.Items.size(); ++row) texts[side].append(FolderCellText(folders, row, side));
    grdDiff->FillFolderRows(folders.Items, texts[0], texts[1], folders.Newer);
    UpdateAllRowHeights();
  } else {
    grdDiff->FillTextRows(FWorkspace.DiffItems(), FWorkspace.LeftLines(), FWorkspace.RightLines(),
                          FWorkspace.CurrentDiffOptions().IgnoreCase);
  }
}

void TfrmMain::ShowStatistics(const QString& prefix, bool showSummary) {
  if (const std::optional<TBinaryComparison>& binary = FWorkspace.Binary()) {
    lblStatus->setText(BinaryComparisonText(*binary));
    return;
  }
  const TDiffItems& rows = FWorkspace.DiffItems();
  const TEqualRowsNote equalRows = FWorkspace.EqualRowsNote();
  const QString& note = equalRows.Text;
  QString status = StatisticsText(prefix, rows);
  for (const QString& more : {note, equalRows.NamesIgnored ? QString() : IgnoringText(FWorkspace.CurrentDiffOptions())})
    if (!more.isEmpty()) status += QLatin1Char(' ') + more;
  lblStatus->setText(status);
  // The whole line, also where the window is too narrow for it.
  lblStatus->setToolTip(status);
  UpdateFormatStrip();
  if (showSummary && !rows.isEmpty())
    FUi.ShowMessage(mkInformation, SummaryText(prefix, rows) + (note.isEmpty() ? QString() : kCrLf + note));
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
  return SplitFolderAndName((side == sdLeft ? cmbLeft : cmbRight)->currentText());
}

void TfrmMain::SaveSide(TSide side) {
  if (FWorkspace.FolderMode()) {
    FUi.ShowMessage(mkInformation, Translate(QStringLiteral("Save is not available in folder comparison mode.")));
    return;
  }
  FWorkspace.EnsureContentLoaded();
  if (SaveSideAs(side).isEmpty()) return;
  const QString saved = side == sdLeft ? QStringLiteral("Left file saved as %s.") : QStringLiteral("Right file saved as %s.");
  lblStatus->setText(FormatText(Translate(saved), {FWorkspace.EncName(side)}));
}

// The file saved to is the side's file from now on: its path box names it too.
QString TfrmMain::SaveSideAs(TSide side) {
  const auto [folder, name] = ProposedSaveName(side);
  const QString path = FUi.ChooseSaveFile(folder, name);
  if (path.isEmpty() || !WriteSide(side, path)) return QString();
  (side == sdLeft ? cmbLeft : cmbRight)->setEditText(QDir::toNativeSeparators(path));
  return path;
}

bool TfrmMain::WriteSide(TSide side, const QString& path) {
  if (!FWorkspace.CanSaveInOwnEncoding(side)) {
    // ANSI cannot hold every character the side now has: writing it would replace them.
    const QString question = side == sdLeft
        ? QStringLiteral("The left side holds characters that its encoding (%s) cannot store.")
        : QStringLiteral("The right side holds characters that its encoding (%s) cannot store.");
    if (!FUi.Confirm(FormatText(Translate(question), {FWorkspace.EncName(side)}) + kCrLf +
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
  if (FWorkspace.FolderMode()) {
    FUi.ShowMessage(mkInformation, Translate(QStringLiteral("Save is not available in folder comparison mode.")));
    return;
  }
  FWorkspace.EnsureContentLoaded();
  CloseCellEditorKeepingTyping();
  const TDiffItems rows = WaitForCurrentRows() ? FWorkspace.DiffItems()
                                               : ComputeDiff(FWorkspace.LeftLines(), FWorkspace.RightLines(),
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
