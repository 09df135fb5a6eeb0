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
  const bool left = side == sdLeft;
  if (change == dcRemoved) {
    // The side keeps its text, now marked unsaved.
    lblStatus->setText(Translate(left ? QStringLiteral("The left file was removed from disk.")
                                      : QStringLiteral("The right file was removed from disk.")));
    return;
  }
  if (SideHoldsChanges(side) &&
      !FUi.Confirm(Translate(left ? QStringLiteral("The left file was changed on disk. Reload it?")
                                  : QStringLiteral("The right file was changed on disk. Reload it?")) +
                   QStringLiteral("\r\n") + Translate(QStringLiteral("Current changes will be lost."))))
    return;
  // Typing on the side goes with its text; typing on the other side is kept.
  if (FTextView->EditorOnSide(side)) FTextView->DropOpenEdit();
  else FTextView->CloseCellEditorKeepingTyping();
  FWorkspace.ReloadSide(side);
  // The rows are those of the sides now: a recomputation that was under way is not awaited.
  FUi.SetPointer(crDefault);
  lblStatus->setText(Translate(left ? QStringLiteral("Left file reloaded from disk.")
                                    : QStringLiteral("Right file reloaded from disk.")) +
                     QLatin1Char(' ') + StatisticsText(FWorkspace.LineCountPrefix(), FWorkspace.DiffItems()));
}
