// File > Save: every side with unsaved changes goes back to the file it was read from, in its
// encoding, byte-order mark and line breaks, without a question. A document's extracted text is
// not the document: for it the command asks for a name, as "Save Left Text As..." does.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"
#include "text/standardinput.h"

#include <QLabel>

#include <exception>

void TfrmMain::mmSaveClick() { SaveUnsavedSides(); }

bool TfrmMain::SaveUnsavedSides() {
  if (ShowsFolders()) return !FWorkspace.UnsavedChanges();
  // Typing still open in the editor is part of what is saved; an editor without typing stays open.
  if (FTextView->EditorHoldsTyping()) FTextView->CloseCellEditorKeepingTyping();
  QStringList saved;
  // A side that cannot be written does not keep the other one from being saved.
  std::exception_ptr failure;
  for (TSide side : {sdLeft, sdRight}) {
    if (!FWorkspace.SideHasUnsavedChanges(side)) continue;
    QString path;
    try {
      path = SaveSideInPlace(side);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    if (path.isEmpty()) continue;
    saved.append(DisplayPath(path));
    lblStatus->setText(FormatText(Translate(QStringLiteral("Saved: %s")), {saved.join(QStringLiteral(", "))}));
  }
  // The statistics of rows still on their way do not replace the note of what was saved.
  if (!saved.isEmpty() && FWorkspace.RecomputationInProgress())
    FWorkspace.WhenRowsCurrent([this, note = lblStatus->text()] { lblStatus->setText(note); });
  if (failure) std::rethrow_exception(failure);
  return !FWorkspace.UnsavedChanges();
}

QString TfrmMain::SaveSideInPlace(TSide side) {
  const TSideSource& source = FWorkspace.Source(side);
  if (source.IsDocument || source.Path.isEmpty() || IsStandardInputCopy(source.Path)) return SaveSideAs(side);
  return WriteSide(side, source.Path) ? source.Path : QString();
}
