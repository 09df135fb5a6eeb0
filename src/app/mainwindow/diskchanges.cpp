// The comparison follows its files on disk: a side without unsaved changes is read again when its
// file changes; a side with changes only when the user agrees.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QPlainTextEdit>

void TfrmMain::ConnectDiskChanges() {
  FWorkspace.FollowFilesOnDisk();
  connect(&FWorkspace, &TTextComparison::FileChangedOnDisk, this,
          [this](TSide side, TDiskChange change) { RunCommand([=, this] { FileChangedOnDisk(side, change); }); });
}

// Unsaved changes, or typing in the cell editor, on the side.
bool TfrmMain::SideHoldsChanges(TSide side) const {
  return FWorkspace.SideHasUnsavedChanges(side) || (FTextView->EditorOnSide(side) && FTextView->EditorHoldsTyping());
}

void TfrmMain::FileChangedOnDisk(TSide side, TDiskChange change) {
  if (change == dcRemoved) {
    // The side keeps its text, now marked unsaved.
    const QString removed[SideCount] = {Translate(QStringLiteral("The left file was removed from disk.")),
                                        Translate(QStringLiteral("The right file was removed from disk."))};
    lblStatus->setText(removed[side]);
    return;
  }
  const QString reload[SideCount] = {Translate(QStringLiteral("The left file was changed on disk. Reload it?")),
                                     Translate(QStringLiteral("The right file was changed on disk. Reload it?"))};
  if (SideHoldsChanges(side) &&
      !FUi.Confirm(reload[side] +
                   QStringLiteral("\r\n") + Translate(QStringLiteral("Current changes will be lost."))))
    return;
  // Typing on the side goes with its text; typing on the other side is kept.
  if (FTextView->EditorOnSide(side)) FTextView->DropOpenEdit();
  else FTextView->CloseCellEditorKeepingTyping();
  FWorkspace.ReloadSide(side);
  // The rows are those of the sides now: a recomputation that was under way is not awaited.
  FUi.SetPointer(crDefault);
  const QString reloaded[SideCount] = {Translate(QStringLiteral("Left file reloaded from disk.")),
                                       Translate(QStringLiteral("Right file reloaded from disk."))};
  lblStatus->setText(reloaded[side] + QLatin1Char(' ') + StatisticsText(FWorkspace.LineCountPrefix(), FWorkspace.DiffItems()));
}
