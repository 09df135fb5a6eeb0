#pragma once
// The records of a comparison: the row kinds, one aligned row, the row list, a changed row's change
// range and the six comparison options, and the key rule that decides which lines are equal.

#include "diff/linefilters.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

enum TDiffKind : std::uint8_t {
  dkEqual = 0,      // equal under the options (or made equal by the blank-line rule)
  dkLeftOnly = 1,   // a line present on the left side only
  dkRightOnly = 2,  // a line present on the right side only
  dkDifferent = 3,  // a left and a right line opposite each other that are not equal
};

// One aligned row. Indexes are 0-based, -1 marks a missing side. A comparison holds one per row,
// so it stays this small; a changed row's change range is computed from its lines when needed.
struct TDiffItem {
  qint32 LeftIndex = -1;
  qint32 RightIndex = -1;
  TDiffKind Kind = dkEqual;
  friend bool operator==(const TDiffItem&, const TDiffItem&) = default;
};
static_assert(sizeof(TDiffItem) == 12);

// The changed stretch of a changed row: where its two lines start to differ (the same offset on
// both sides) and how long the differing part is on each side, in UTF-16 code units. A row that is
// not changed has none: Start -1, lengths 0.
struct TChangeRange {
  qint32 Start = -1;
  qint32 Len[2] = {0, 0};  // by side: left, right
  friend bool operator==(const TChangeRange&, const TChangeRange&) = default;
};

using TDiffItems = QList<TDiffItem>;

// The six comparison options, in this order, and the line filters; all false and no filters is
// an exact comparison.
struct TDiffOptions {
  bool IgnoreCase = false;
  bool IgnoreAllWhiteSpace = false;
  bool IgnoreWsAmount = false;
  bool IgnoreLeadingWhiteSpace = false;
  bool IgnoreTrailingWhiteSpace = false;
  bool IgnoreBlankLines = false;
  // Lines any of these match are ignorable; they still match as their keys say.
  TLineFilters LineFilters;
  friend bool operator==(const TDiffOptions&, const TDiffOptions&) = default;
};

// A left and a right line index whose keys are equal and which the alignment paired.
struct TMatch {
  qint32 L = 0;
  qint32 R = 0;
  friend bool operator==(const TMatch&, const TMatch&) = default;
};

// The comparison key of one line: two lines are equal under the options when their keys are equal.
QString NormalizeLine(const QString& line, const TDiffOptions& options);

// True when the line holds only characters up to U+0020 (an empty line included).
bool IsBlankLine(QStringView line);
// The same for a line held as UTF-8: only bytes up to 0x20.
bool IsBlankLine(QByteArrayView line);
