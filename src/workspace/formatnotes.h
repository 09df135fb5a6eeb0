#pragma once
// What the rows of a text comparison do not show: each side's encoding and line breaks, how two
// files whose rows are all equal still differ, and which comparison options leave differences out.

#include "diff/diffrecords.h"
#include "text/textfile.h"

#include <QStringList>

// "UTF-8 with BOM · CR LF · final line break": the encoding (with its byte-order mark), the kind
// of line break ("mixed, first LF" when the text has several) and whether the text ends with one.
QString FormatDescription(const TTextFormat& format);

// The parts of two formats that differ, each with both sides' values ("line breaks: CR LF / LF").
QStringList FormatDifferences(const TTextFormat& left, const TTextFormat& right);

// The names of the options that are on ("case", "all whitespace", ...), translated.
QStringList IgnoredNames(const TDiffOptions& options);
// "Ignoring: case, blank lines."; empty when no option is on.
QString IgnoringText(const TDiffOptions& options);

// How two files whose rows are all equal still differ.
struct TEqualRowsNote {
  QString Text;              // empty when the files are the same
  bool FilesDiffer = false;  // a difference that no option ignores: formats, or bytes of equal texts
  bool NamesIgnored = false;  // the text names the options that are on
};

// linesIdentical: the lines are the same, not only equal under the options. bytesDiffer: the
// files' bytes differ (only asked when the lines are identical and the formats are the same).
TEqualRowsNote EqualRowsNote(bool linesIdentical, const QStringList& formatDifferences, bool bytesDiffer,
                             const TDiffOptions& options);
