// The window's caption names what is compared: "Varnoque 2.0 - *left.py : right.py", the two
// files' names with a "*" before a side that holds unsaved changes, or the two folders' names.
// The hyphen sets the program apart from the comparison, as desktop captions do; the colon
// stands between the two sides. Before a comparison, or when one failed, it is the program's
// title alone.

#include "app/mainwindow/tfrmmain.h"
#include "common/appinfo.h"


void TfrmMain::ConnectCaption() {
  connect(&FWorkspace, &TTextComparison::UnsavedChangesChanged, this, [this] { UpdateCaption(); });
  connect(&FWorkspace, &TTextComparison::SidesChanged, this, [this] { UpdateCaption(); });
}

void TfrmMain::UpdateCaption() { setWindowTitle(ComparisonCaption()); }

QString TfrmMain::ComparisonCaption() const {
  const QString title = appinfo::Title() + QLatin1Char(' ') + appinfo::VersionText();
  const QString names = FShown->Caption();
  return names.isEmpty() ? title : title + QStringLiteral(" - ") + names;
}
