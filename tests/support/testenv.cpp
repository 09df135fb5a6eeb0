#include "support/testenv.h"

#include <QDir>
#include <QTemporaryDir>

namespace testenv {

static QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

void IsolateUserFolders() {
  qputenv("XDG_CONFIG_HOME", Folder().path().toLocal8Bit());
  // The desktop's trash lies in the data folder: files a test removes go to a trash of its own.
  qputenv("XDG_DATA_HOME", (Folder().path() + QStringLiteral("/data")).toLocal8Bit());
  qunsetenv("APPDATA");
}

QString ConfigHome() { return Folder().path(); }

}  // namespace testenv
