#pragma once
// The statistics of a comparison's rows, as the window's status line and summary box show them
// and the headless command prints them: rows count as lines (a changed line once, a line on one
// side only once), and a row that the blank-line rule made equal counts as equal.

#include "diff/diffrecords.h"

#include <QString>

struct TRowCounts {
  qlonglong Total = 0;
  qlonglong Equal = 0;

  void Add(const TDiffItem& row) {
    ++Total;
    Equal += row.Kind == dkEqual;
  }
  void Remove(const TDiffItem& row) {
    --Total;
    Equal -= row.Kind == dkEqual;
  }
  bool HasDifferences() const { return Equal < Total; }
};

TRowCounts CountRows(const TDiffItems& items);
bool HasDifferences(const TDiffItems& items);

// The share of equal rows in percent, as shown with one decimal: never 100.0 while a row differs,
// never 0.0 while one is equal.
double ShownEqualPercent(qlonglong equal, qlonglong total);
// "%d lines (left file) vs %d lines (right file)." filled with the two line counts.
QString LineCountPrefix(qsizetype leftLines, qsizetype rightLines);
// The status line: the prefix, then the equal and different row counts (or "No comparable lines.").
QString StatisticsText(const QString& prefix, qlonglong equal, qlonglong total);
QString StatisticsText(const QString& prefix, const TDiffItems& items);
// The four lines of the summary box.
QString SummaryText(const QString& prefix, const TDiffItems& items);
QString SummaryText(const QString& prefix, const TRowCounts& counts);

// True when both lists hold the same lines, compared exactly.
bool LinesIdentical(const QStringList& a, const QStringList& b);
