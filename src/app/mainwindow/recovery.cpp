// Unsaved changes that an earlier run kept in a recovery file: offered at the start, and restored
// as the comparison they belong to, the recovered sides marked unsaved. A side without changes of
// its own comes from its file: the user is told when that file is no longer as it was.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"
#include "i18n/format.h"
#include "text/filebytes.h"
#include "text/filewriter.h"

namespace {

QString RecoveryQuestion(const TRecoveryFile& file) {
  QStringList lines{Translate(QStringLiteral("Unsaved changes from an earlier run were kept:"))};
  for (const TRecoveredSide& side : file.Sides)
    if (side.State.Unsaved && !side.State.Source.Path.isEmpty()) lines.append(DisplayPath(side.State.Source.Path));
  lines.append(Translate(QStringLiteral("Restore them?")));
  return lines.join(QStringLiteral("\r\n"));
}

// What became of the sides whose files were read again; empty when each was as it had been.
QString RestoreNotesText(const TRestoreNotes& notes) {
  const QString changed[SideCount] = {
      Translate(QStringLiteral("The left file changed after the changes were kept: it is shown as it is now.")),
      Translate(QStringLiteral("The right file changed after the changes were kept: it is shown as it is now."))};
  const QString unreadable[SideCount] = {
      Translate(QStringLiteral("The left file is gone or cannot be read: its side is shown empty.")),
      Translate(QStringLiteral("The right file is gone or cannot be read: its side is shown empty."))};
  QStringList lines;
  for (TSide side : AllSides()) {
    if (notes[side] == rnFileChanged) lines.append(changed[side]);
    if (notes[side] == rnFileUnreadable) lines.append(unreadable[side]);
  }
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

// Restore writes the old content back from the safe copy; Discard leaves the file as it is and
// lets the copy go; Cancel keeps both for a later start. A recovery file that kept the text
// being saved is offered after this, either way.
void TfrmMain::OfferInterruptedSaves() {
  for (const TInterruptedSave& save : InterruptedSaves()) {
    const QString question =
        FormatText(Translate(QStringLiteral("Saving \"%s\" was interrupted: the file may hold neither its old nor its new "
                                            "content. Its old content is kept in \"%s\".")),
                   {DisplayPath(save.Target), DisplayPath(save.SafeCopy)}) +
        QStringLiteral("\r\n") +
        Translate(QStringLiteral("Restore puts the old content back; Discard leaves the file as it is."));
    switch (FUi.AskRestore(question)) {
      case rcRestore:
        RepairInterruptedSave(save);
        break;
      case rcDiscard:
        ForgetInterruptedSave(save);
        break;
      default:
        return;
    }
  }
}

bool TfrmMain::OfferRecovery() {
  for (const TRecoveryFile& file : OrphanedRecoveryFiles()) {
    switch (FUi.AskRestore(RecoveryQuestion(file))) {
      case rcRestore:
        RestoreComparison(file);
        return true;
      case rcDiscard:
        RemoveRecoveryFile(file.Path);
        break;
      default:
        return false;
    }
  }
  return false;
}

void TfrmMain::RestoreComparison(const TRecoveryFile& file) {
  StartTextComparison();
  const QString notes = RestoreNotesText(FWorkspace.RestoreComparison(file.Sides));
  SetPaths(DisplayPath(FWorkspace.Source(sdLeft).Path), DisplayPath(FWorkspace.Source(sdRight).Path));
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
  // This run keeps the changes from now on.
  FRecovery.WriteNow();
  RemoveRecoveryFile(file.Path);
  if (!notes.isEmpty()) FUi.ShowMessage(mkWarning, notes);
}
