#pragma once
// Settings kept in the per-user key store beside the UI language, outside the settings file.

#include "common/userinterface.h"
#include "folders/folderfilter.h"
#include "view/colorvalue.h"
#include "view/theme.h"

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

// Who extracts a document's text: "auto" (a Tika server when one answers, the built-in readers
// otherwise; also when never stored), "builtin" or "tika".
QString StoredExtractorName();
bool SaveStoredExtractorName(const QString& name);
// "Syntax Colours" in the comparison and merge views. On when never stored.
bool StoredSyntaxColours();
bool SaveStoredSyntaxColours(bool on);

// "Show only differences" in a folder comparison. Off when never stored.
bool StoredOnlyDifferences();
bool SaveStoredOnlyDifferences(bool on);

// The folder comparison's filter. Never stored: the default patterns, hidden entries shown,
// .gitignore files not read. An empty list of patterns, once stored, stays empty.
TFolderFilter StoredFolderFilter();
bool SaveStoredFolderFilter(const TFolderFilter& filter);

// The comparison's line filters, regular expressions in the order given. None when never stored.
QStringList StoredLineFilters();
bool SaveStoredLineFilters(const QStringList& patterns);
// "Wrap Long Lines": long lines wrap in their rows; off, each line is one row, scrolled sideways.
// On when never stored.
bool StoredWrapLines();
bool SaveStoredWrapLines(bool on);

// The look: light, dark, or "Follow the system" (when never stored).
TTheme StoredTheme();
bool SaveStoredTheme(TTheme theme);

// The background of equal rows: the system's window colour (clWindow) when never stored or
// stored as something that is no colour value.
TColorValue StoredEqualLinesColor();
bool SaveStoredEqualLinesColor(TColorValue colour);

// The summary box after a comparison. On when never stored; "Do not show this again" turns it
// off, and the settings dialog on again.
bool StoredShowSummaryBox();
bool SaveStoredShowSummaryBox(bool on);
// Shows the summary box with "Do not show this again", unless it is turned off; a tick there
// turns it off for this user from then on.
void ShowSummaryBox(TUserInterface& ui, const QString& text);
