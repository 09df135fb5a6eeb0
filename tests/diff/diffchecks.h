#pragma once
// Helpers shared by the diff tests: readable rows, the 64 option combinations and the invariants of
// a complete alignment.

#include "diff/diffengine.h"
#include "diff/diffrows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A row with the change range of its lines: what the window and the listings show of it.
struct TRangedRow {
  TDiffItem Item;
  TChangeRange Range;
  friend bool operator==(const TRangedRow&, const TRangedRow&) = default;
};
using TRangedRows = QList<TRangedRow>;

// gtest prints rows with these.
void PrintTo(const TDiffItem& item, std::ostream* os);
void PrintTo(const TChangeRange& range, std::ostream* os);
void PrintTo(const TRangedRow& row, std::ostream* os);

namespace diffchecks {

// Bit 0 IgnoreCase … bit 5 IgnoreBlankLines, in the record's order.
TDiffOptions OptionsFromBits(int bits);
std::string OptionsName(const TDiffOptions& options);

// Every line in exactly one row, in order on both sides, and each kind's fields as they must be.
testing::AssertionResult IsCompleteAlignment(const TDiffItems& items, const QStringList& left,
                                             const QStringList& right, const TDiffOptions& options);

qsizetype CountKind(const TDiffItems& items, TDiffKind kind);

// The rows, each changed one with the range ChangeRangeOf gives its lines (read as the window and
// the headless command read them: strings, or UTF-8).
template <class Lines>
TRangedRows WithRanges(const TDiffItems& rows, const Lines& left, const Lines& right) {
  auto leftLines = ReaderOf(left);
  auto rightLines = ReaderOf(right);
  TRangedRows ranged;
  for (const TDiffItem& row : rows) {
    TChangeRange range;
    if (row.Kind == dkDifferent) range = ChangeRangeOf(leftLines.Line(row.LeftIndex), rightLines.Line(row.RightIndex));
    ranged.append({row, range});
  }
  return ranged;
}

}  // namespace diffchecks
