/*
 * Gives the comparison base its shared behaviour: a caption made from the paths, and defaults with
 * no unsaved work and nothing to do on leaving.
 */
#include "workspace/comparison.h"

#include "text/filebytes.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The last part of a path; a root has none, and is written out.
QString ShortName(const QString& path) {
  const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
  // A root such as "/" has an empty file name, so it is shown in full.
  return name.isEmpty() ? DisplayPath(path) : name;
}

}  // namespace

bool TComparison::PathUnsaved(qsizetype) const { return false; }

QString TComparison::Caption() const {
  const QStringList paths = Paths();
  QStringList names;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    // Any missing path empties the whole caption.
    if (paths[i].isEmpty()) return QString();
    names.append((PathUnsaved(i) ? QStringLiteral("*") : QString()) + ShortName(paths[i]));
  }
  return names.join(QStringLiteral(" : "));
}

bool TComparison::UnsavedChanges() const { return false; }

void TComparison::DiscardUnsavedChanges() {}

void TComparison::Leave() {}
