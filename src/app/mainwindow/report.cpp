// The main window's "Save Comparison as Report...": the comparison as it stands, unsaved changes
// included, as one HTML page in a file the user names.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "report/htmlreport.h"
#include "text/filebytes.h"
#include "workspace/comparechoice.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

void TfrmMain::mmSaveReportClick() {
  if (!SaveApplies()) return;
  FTextView->CloseCellEditorKeepingTyping();
  FTextView->WithCurrentRows([this] { SaveReport(); });
}

// Rows that a failed recomputation left behind describe no sides: nothing to report.
void TfrmMain::SaveReport() {
  if (!FWorkspace.RowsCurrent()) return FUi.Beep();
  const auto [folder, name] = SplitFolderAndName(PathAsNamed(cmbLeft->currentText()));
  const QString path = FUi.ChooseSaveFile(folder, name + QStringLiteral(".html"));
  if (path.isEmpty()) return;
  TReportHeading heading;
  for (TSide side : AllSides()) heading.Paths[side] = QDir::toNativeSeparators(FWorkspace.Source(side).Path);
  heading.When = QDateTime::currentDateTime();
  heading.Statistics = FWorkspace.StatusText();
  WriteFileBytes(path, HtmlReport(FWorkspace, heading));
  lblStatus->setText(FormatText(Translate(QStringLiteral("Report saved as %s.")), {QDir::toNativeSeparators(path)}));
}
