// The window's caption names what is compared: "Varnoque 2.0 - *left.py : right.py", the two
// files' names with a "*" before a side that holds unsaved changes, or the two folders' names.
// The hyphen sets the program apart from the comparison, as desktop captions do; the colon
// stands between the two sides. Before a comparison, or when one failed, it is the program's
// title alone.

#include "app/mainwindow/tfrmmain.h"
#include "common/appinfo.h"
#include "text/filebytes.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The last part of a path; a root has none, and is written out.
QString ShortName(const QString& path) {
  const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
  return name.isEmpty() ? DisplayPath(path) : name;
}

}  // namespace

void TfrmMain::ConnectCaption() {
  connect(&FWorkspace, &TWorkspace::RowsChanged, this, [this] { UpdateCaption(); });
  connect(&FWorkspace, &TWorkspace::UnsavedChangesChanged, this, [this] { UpdateCaption(); });
  connect(&FWorkspace, &TWorkspace::SidesChanged, this, [this] { UpdateCaption(); });
}

void TfrmMain::UpdateCaption() { setWindowTitle(ComparisonCaption()); }

QString TfrmMain::ComparisonCaption() const {
  const QString title = appinfo::Title() + QLatin1Char(' ') + appinfo::VersionText();
  QString names[2];
  for (TSide side : {sdLeft, sdRight}) {
    const QString& path = FWorkspace.FolderMode() ? FWorkspace.Folders().Roots[side] : FWorkspace.Source(side).Path;
    if (path.isEmpty()) return title;
    const bool unsaved = !FWorkspace.FolderMode() && FWorkspace.SideHasUnsavedChanges(side);
    names[side] = (unsaved ? QStringLiteral("*") : QString()) + ShortName(path);
  }
  return title + QStringLiteral(" - ") + names[sdLeft] + QStringLiteral(" : ") + names[sdRight];
}
