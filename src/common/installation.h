#pragma once
// How this copy of the program was installed. The Debian package puts a marker file beside the
// program (in /usr/lib/varnoque/); only a regular file that root owns and nobody else may write
// counts, so a copy run from elsewhere never passes for the package. Installed from the package,
// updates come through the package, and the program does not call home unless asked to.

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace installation {

inline QString PackageMarkerName() { return QStringLiteral("installed-by-package"); }

// The file at the path (not followed if it is a link) is a marker the package installed.
inline bool IsPackageMarker(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// True when the running program was installed from the Debian package.
inline bool InstalledFromPackage() {
  return IsPackageMarker(QCoreApplication::applicationDirPath() + QLatin1Char('/') + PackageMarkerName());
}

}  // namespace installation
