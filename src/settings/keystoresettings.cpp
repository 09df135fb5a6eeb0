#include "settings/keystoresettings.h"

#include "common/installation.h"
#include "common/keystore.h"

namespace {
constexpr auto CompareContentsValueName = "CompareFolderContents";
constexpr auto CheckForUpdatesValueName = "CheckForUpdatesAtStart";

bool StoredSwitch(const char* name, bool fallback) {
  return UserKeyStore()->value(QLatin1String(name), fallback).toBool();
}

bool SaveSwitch(const char* name, bool on) {
  const auto store = UserKeyStore();
  store->setValue(QLatin1String(name), on);
  store->sync();
  return store->status() == QSettings::NoError;
}
}  // namespace

bool StoredCompareFolderContents() { return StoredSwitch(CompareContentsValueName, false); }

bool SaveStoredCompareFolderContents(bool on) { return SaveSwitch(CompareContentsValueName, on); }

bool DefaultCheckForUpdatesAtStart() { return !installation::InstalledFromPackage(); }

bool StoredCheckForUpdatesAtStart() {
  return StoredSwitch(CheckForUpdatesValueName, DefaultCheckForUpdatesAtStart());
}

bool SaveStoredCheckForUpdatesAtStart(bool on) { return SaveSwitch(CheckForUpdatesValueName, on); }
