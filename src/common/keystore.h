#pragma once
// The per-user key store: the few values the program keeps outside its settings file (the UI
// language, the folder comparison's content check, the update check at start and the issue time
// of the newest version page it accepted).

#include <QSettings>

#include <memory>

inline std::unique_ptr<QSettings> UserKeyStore() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnoque"),
                                     QStringLiteral("Varnoque"));
}
