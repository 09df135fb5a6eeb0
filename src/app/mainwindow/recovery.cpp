// Unsaved changes that an earlier run kept in a recovery file: offered at the start, and restored
// as the comparison they belong to, the recovered sides marked unsaved.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"
#include "text/filebytes.h"

namespace {

QString RecoveryQuestion(const TRecoveryFile& file) {
  QStringList lines{Translate(QStringLiteral("Unsaved changes from an earlier run were kept:"))};
  for (const TRecoveredSide& side : file.Sides)
    if (side.Unsaved && !side.Source.Path.isEmpty()) lines.append(DisplayPath(side.Source.Path));
  lines.append(Translate(QStringLiteral("Restore them?")));
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

bool TfrmMain::OfferRecovery() {
  for (const TRecoveryFile& file : OrphanedRecoveryFiles()) {
    switch (FUi.AskRestore(RecoveryQuestion(file))) {
      case rcRestore:
        StartTextComparison();
        FWorkspace.RestoreComparison(file.Sides);
        SetPaths(DisplayPath(file.Sides[sdLeft].Source.Path), DisplayPath(file.Sides[sdRight].Source.Path));
        ShowStatistics(FWorkspace.LineCountPrefix(), false);
        // This run keeps the changes from now on.
        FRecovery.WriteNow();
        RemoveRecoveryFile(file.Path);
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
