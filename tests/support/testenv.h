#pragma once
// Every test process runs with its own per-user folders, so that the key store and the settings
// file of the person running the tests are never read or written.

#include <QString>

namespace testenv {
// Points XDG_CONFIG_HOME (and HOME's config) and XDG_DATA_HOME (recovery files, the trash) at
// fresh temporary folders and clears APPDATA.
void IsolateUserFolders();
// The folder that XDG_CONFIG_HOME names for this process.
QString ConfigHome();
// The folder that XDG_DATA_HOME names for this process.
QString DataHome();
}  // namespace testenv
