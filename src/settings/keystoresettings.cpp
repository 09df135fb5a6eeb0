/*
 * Reads and writes the user's preferences through the QSettings that UserKeyStore returns, one
 * value name per preference. Each Stored function returns the kept value, or its default when
 * nothing is stored. Each Save function writes through StoreValues, which syncs at once and
 * reports success only when the store shows no error afterwards. The folder filter's three values
 * go into a single StoreValues call.
 */
#include "settings/keystoresettings.h"

#include "common/installation.h"
#include "common/keystore.h"

#include <initializer_list>
#include <utility>

namespace {
// The names under which values are kept: renaming one leaves any value saved under the old name
// unread.
constexpr auto CompareContentsValueName = "CompareFolderContents";
constexpr auto CheckForUpdatesValueName = "CheckForUpdatesAtStart";
constexpr auto OnlyDifferencesValueName = "FolderOnlyDifferences";
constexpr auto SyntaxColoursValueName = "SyntaxColours";
constexpr auto ExcludePatternsValueName = "FolderExcludePatterns";
constexpr auto ShowHiddenValueName = "FolderShowHidden";
constexpr auto UseGitignoreValueName = "FolderUseGitignore";
constexpr auto ThemeValueName = "Theme";
constexpr auto EqualLinesColorValueName = "ColorEqualLines";
constexpr auto ShowSummaryValueName = "ShowSummaryBox";
constexpr auto ExtractorValueName = "DocumentExtractor";
constexpr auto LineFiltersValueName = "LineFilters";
constexpr auto WrapLinesValueName = "WrapLongLines";

// The fallback is used only when the name is absent from the store.
bool StoredSwitch(const char* name, bool fallback) {
  return UserKeyStore()->value(QLatin1String(name), fallback).toBool();
}

// Every value is set before the single sync, so a group is written together. The result is false
// when the sync left QSettings with an access or format error.
bool StoreValues(std::initializer_list<std::pair<const char*, QVariant>> values) {
  const auto store = UserKeyStore();
  for (const auto& [name, value] : values) store->setValue(QLatin1String(name), value);
  store->sync();
  return store->status() == QSettings::NoError;
}

bool SaveSwitch(const char* name, bool on) { return StoreValues({{name, on}}); }
}  // namespace

bool StoredCompareFolderContents() { return StoredSwitch(CompareContentsValueName, false); }

bool SaveStoredCompareFolderContents(bool on) { return SaveSwitch(CompareContentsValueName, on); }

// By default, updates are checked at start only when the program was not installed from a package.
bool DefaultCheckForUpdatesAtStart() { return !installation::InstalledFromPackage(); }

bool StoredCheckForUpdatesAtStart() {
  return StoredSwitch(CheckForUpdatesValueName, DefaultCheckForUpdatesAtStart());
}

bool SaveStoredCheckForUpdatesAtStart(bool on) { return SaveSwitch(CheckForUpdatesValueName, on); }

QString StoredExtractorName() {
  // With nothing stored, the extractor name is "auto".
  return UserKeyStore()->value(QLatin1String(ExtractorValueName), QStringLiteral("auto")).toString();
}

bool SaveStoredExtractorName(const QString& name) { return StoreValues({{ExtractorValueName, name}}); }
bool StoredWrapLines() { return StoredSwitch(WrapLinesValueName, true); }

bool SaveStoredWrapLines(bool on) { return SaveSwitch(WrapLinesValueName, on); }

bool StoredSyntaxColours() { return StoredSwitch(SyntaxColoursValueName, true); }

bool SaveStoredSyntaxColours(bool on) { return SaveSwitch(SyntaxColoursValueName, on); }

bool StoredOnlyDifferences() { return StoredSwitch(OnlyDifferencesValueName, false); }

bool SaveStoredOnlyDifferences(bool on) { return SaveSwitch(OnlyDifferencesValueName, on); }

TFolderFilter StoredFolderFilter() {
  const auto store = UserKeyStore();
  TFolderFilter filter;
  const QLatin1String patterns(ExcludePatternsValueName);
  // A stored list replaces the default patterns even when empty; the defaults apply only when
  // nothing is stored under the name.
  filter.ExcludePatterns = store->contains(patterns) ? store->value(patterns).toStringList() : DefaultExcludePatterns();
  // Hidden entries are shown and .gitignore is not used until the user saves otherwise.
  filter.ShowHidden = store->value(QLatin1String(ShowHiddenValueName), true).toBool();
  filter.UseGitignore = store->value(QLatin1String(UseGitignoreValueName), false).toBool();
  return filter;
}

bool SaveStoredFolderFilter(const TFolderFilter& filter) {
  return StoreValues({{ExcludePatternsValueName, filter.ExcludePatterns},
                      {ShowHiddenValueName, filter.ShowHidden},
                      {UseGitignoreValueName, filter.UseGitignore}});
}

// With nothing stored the list is empty, so no line filter applies.
QStringList StoredLineFilters() { return UserKeyStore()->value(QLatin1String(LineFiltersValueName)).toStringList(); }

bool SaveStoredLineFilters(const QStringList& patterns) { return StoreValues({{LineFiltersValueName, patterns}}); }

TTheme StoredTheme() {
  // The stored name is mapped through ThemeFromName; SaveStoredTheme writes ThemeName's form, so
  // the two must stay in step.
  return ThemeFromName(UserKeyStore()->value(QLatin1String(ThemeValueName)).toString());
}

bool SaveStoredTheme(TTheme theme) { return StoreValues({{ThemeValueName, ThemeName(theme)}}); }

TColorValue StoredEqualLinesColor() {
  bool ok = false;
  // A value that does not convert, or needs more than 32 bits (0x1FFFFFFFF, say), gives clWindow.
  const qulonglong value = UserKeyStore()->value(QLatin1String(EqualLinesColorValueName)).toULongLong(&ok);
  return ok && value <= 0xFFFFFFFFull ? TColorValue(value) : clWindow;
}

bool SaveStoredEqualLinesColor(TColorValue colour) {
  // Written as qulonglong to match the toULongLong read in StoredEqualLinesColor.
  return StoreValues({{EqualLinesColorValueName, qulonglong(colour)}});
}

bool StoredShowSummaryBox() { return StoredSwitch(ShowSummaryValueName, true); }

bool SaveStoredShowSummaryBox(bool on) { return SaveSwitch(ShowSummaryValueName, on); }

void ShowSummaryBox(TUserInterface& ui, const QString& text) {
  // Once the user opts out in the message, false is saved and later calls return here at once.
  if (!StoredShowSummaryBox()) return;
  if (ui.ShowMessageWithOptOut(mkInformation, text)) SaveStoredShowSummaryBox(false);
}
