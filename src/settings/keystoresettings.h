#pragma once
// Settings kept in the per-user key store beside the UI language, outside the settings file.

// "Compare file contents in folders": files of equal size in a folder comparison are also
// compared byte by byte. Off when never stored.
bool StoredCompareFolderContents();
bool SaveStoredCompareFolderContents(bool on);
