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
  // Recovery files, safe copies of saved files and the desktop's trash go to the per-user data
  // folder: each test process has one of its own.
  qputenv("XDG_DATA_HOME", DataHome().toLocal8Bit());
  qunsetenv("APPDATA");
}

QString ConfigHome() { return Folder().path(); }

QString DataHome() { return Folder().filePath(QStringLiteral("data")); }

}  // namespace testenv
