#pragma once
// Settings kept in the per-user key store beside the UI language, outside the settings file.

#include "folders/folderfilter.h"

// "Compare file contents in folders": files of equal size in a folder comparison are also
// compared byte by byte. Off when never stored.
bool StoredCompareFolderContents();
bool SaveStoredCompareFolderContents(bool on);

// "Check for updates at start": the program asks the maker's server for a newer version before
// its window opens. When never stored: on, except where the program was installed from the
// Debian package, which does not call home unless asked to.
bool DefaultCheckForUpdatesAtStart();
bool StoredCheckForUpdatesAtStart();
bool SaveStoredCheckForUpdatesAtStart(bool on);

// "Show only differences" in a folder comparison. Off when never stored.
bool StoredOnlyDifferences();
bool SaveStoredOnlyDifferences(bool on);

// The folder comparison's filter. Never stored: the default patterns, hidden entries shown,
// .gitignore files not read. An empty list of patterns, once stored, stays empty.
TFolderFilter StoredFolderFilter();
bool SaveStoredFolderFilter(const TFolderFilter& filter);
