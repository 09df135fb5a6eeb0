#include "settings/keystoresettings.h"

#include "common/keystore.h"

namespace {
constexpr auto CompareContentsValueName = "CompareFolderContents";
}  // namespace

bool StoredCompareFolderContents() {
  return UserKeyStore()->value(QLatin1String(CompareContentsValueName), false).toBool();
}

bool SaveStoredCompareFolderContents(bool on) {
  const auto store = UserKeyStore();
  store->setValue(QLatin1String(CompareContentsValueName), on);
  store->sync();
  return store->status() == QSettings::NoError;
}
