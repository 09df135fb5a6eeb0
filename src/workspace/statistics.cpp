/*
 * Counts a comparison's rows and turns the counts into the status line and the summary box.
 * CountRows adds each row to a TRowCounts, and both texts show the equal share through
 * ShownEqualPercent, so its clamps hold in both.
 */
#include "workspace/statistics.h"

#include "i18n/format.h"
#include "i18n/translations.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

TRowCounts CountRows(const TDiffItems& items) {
  TRowCounts counts;
  for (const TDiffItem& item : items) counts.Add(item);
  return counts;
}

bool HasDifferences(const TDiffItems& items) {
  return std::any_of(items.cbegin(), items.cend(), [](const TDiffItem& item) { return item.Kind != dkEqual; });
}

double ShownEqualPercent(qlonglong equal, qlonglong total) {
  // No rows gives 0 rather than a division by zero.
  if (total <= 0) return 0.0;
  double percent = double(equal) * 100.0 / double(total);
  // One decimal rounds 99.95 up to 100.0 and 0.04 down to 0.0.
  if (equal < total) percent = std::min(percent, 99.9);
  // With 1 equal row of 3000, 0.033 is raised to 0.1; with 2999 of 3000, 99.967 was lowered to
  // 99.9 above.
  if (equal > 0) percent = std::max(percent, 0.1);
  return percent;
}

QString LineCountPrefix(qsizetype leftLines, qsizetype rightLines) {
  return FormatText(Translate(QStringLiteral("%d lines (left file) vs %d lines (right file).")),
                    {qlonglong(leftLines), qlonglong(rightLines)});
}

QString StatisticsText(const QString& prefix, qlonglong equal, qlonglong total) {
  // An empty comparison shows this sentence instead of counts of 0 of 0.
  if (total == 0) return prefix + QLatin1Char(' ') + Translate(QStringLiteral("No comparable lines."));
  const QString format =
      QLatin1Char(' ') + Translate(QStringLiteral("Equal lines: %d of %d (%.1f%%). Different lines: %d."));
  // The different rows are the rest of the total: 7 equal of 10 prints 70.0% and 3 different.
  return prefix + FormatText(format, {equal, total, ShownEqualPercent(equal, total), total - equal});
}

QString StatisticsText(const QString& prefix, const TDiffItems& items) {
  const TRowCounts counts = CountRows(items);
  return StatisticsText(prefix, counts.Equal, counts.Total);
}

QString SummaryText(const QString& prefix, const TDiffItems& items) { return SummaryText(prefix, CountRows(items)); }

QString SummaryText(const QString& prefix, const TRowCounts& counts) {
  // Joined with CR LF; unlike the status line, an empty comparison prints 0 of 0 at 0.0%.
  return Translate(QStringLiteral("Compared:")) + kCrLf + prefix + kCrLf +
         FormatText(Translate(QStringLiteral("Equal lines: %d of %d (%.1f%%).")),
                    {counts.Equal, counts.Total, ShownEqualPercent(counts.Equal, counts.Total)}) +
         kCrLf + FormatText(Translate(QStringLiteral("Different lines: %d.")), {counts.Total - counts.Equal});
}

bool LinesIdentical(const QStringList& a, const QStringList& b) { return a == b; }
