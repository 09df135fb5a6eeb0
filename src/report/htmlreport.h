#pragma once
// A comparison as one self-contained HTML page to share: both sides in two columns with their
// line numbers, the rows in their colours, the changed words marked, source text in its syntax
// colours, moved blocks linked to
// their other end, the statistics line, the paths and the date. Styles are inside the page; it
// loads nothing and runs no script, and prints on A4 landscape.

#include "workspace/textcomparison.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the page says about the comparison besides its rows.
struct TReportHeading {
  QString Paths[2];     // as the user named the sides
  QDateTime When;       // when the report was made
  QString Statistics;   // the status line
};

// The page is printed in the light look's default colours (0x00BBGGRR, as the settings keep
// them), whatever the window shows.
struct TReportColors {
  quint32 AddedLines = 0x00FFF0E0;
  quint32 RemovedLines = 0x00E0F0FF;
  quint32 ChangedLines = 0x00E0E0FF;
  quint32 DifferentText = 0x0000FFFF;
  quint32 MovedLines = 0x00F5D7E4;
  // The text of each syntax style, by TSyntaxStyle.
  quint32 Syntax[7] = {0x00C00000, 0x00606000, 0x001515A3, 0x00006400, 0x00003C8C, 0x00800080, 0x00004060};
};

// The page for the comparison's rows as they stand, in UTF-8.
QByteArray HtmlReport(const TTextComparison& comparison, const TReportHeading& heading,
                      const TReportColors& colors = {});
