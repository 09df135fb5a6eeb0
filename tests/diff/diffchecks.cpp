/*
 * Shared diff-test helpers: gtest printers for rows and change ranges, a mapping from six option
 * bits to TDiffOptions with a readable name, and an alignment checker. IsCompleteAlignment walks
 * the rows once, lets RowFault judge each row's kind against its indices and change range, and
 * counts lines per side to prove order and completeness.
 */
#include "diff/diffchecks.h"

void PrintTo(const TDiffItem& item, std::ostream* os) {
  // Masking the kind with 3 keeps the index inside the four names.
  static const char* const kinds[] = {"equal", "left-only", "right-only", "different"};
  *os << "(" << item.LeftIndex << ", " << item.RightIndex << ", " << kinds[item.Kind & 3] << ")";
}

void PrintTo(const TChangeRange& range, std::ostream* os) {
  *os << "(at " << range.Start << ", L " << range.Len[0] << ", R " << range.Len[1] << ")";
}

void PrintTo(const TRangedRow& row, std::ostream* os) {
  PrintTo(row.Item, os);
  // A range is printed only for changed rows or a non-default range, so plain rows show just their
  // indices and kind.
  if (row.Item.Kind == dkDifferent || row.Range != TChangeRange{}) PrintTo(row.Range, os);
}

namespace diffchecks {

// Each bit sets one option; for example 9 (1 + 8) gives IgnoreCase and IgnoreLeadingWhiteSpace, so
// 0 through 63 covers every combination.
TDiffOptions OptionsFromBits(int bits) {
  TDiffOptions o;
  o.IgnoreCase = bits & 1;
  o.IgnoreAllWhiteSpace = bits & 2;
  o.IgnoreWsAmount = bits & 4;
  o.IgnoreLeadingWhiteSpace = bits & 8;
  o.IgnoreTrailingWhiteSpace = bits & 16;
  o.IgnoreBlankLines = bits & 32;
  return o;
}

std::string OptionsName(const TDiffOptions& o) {
  std::string name;
  const auto add = [&](bool on, const char* what) {
    // Names after the first get a "+"; case and blank together give "case+blank".
    if (on) name += name.empty() ? what : std::string("+") + what;
  };
  add(o.IgnoreCase, "case");
  add(o.IgnoreAllWhiteSpace, "allws");
  add(o.IgnoreWsAmount, "wsamount");
  add(o.IgnoreLeadingWhiteSpace, "leading");
  add(o.IgnoreTrailingWhiteSpace, "trailing");
  add(o.IgnoreBlankLines, "blank");
  return name.empty() ? "none" : name;
}

namespace {

// Kind and fields of one row; empty when it is sound.
std::string RowFault(const TDiffItem& item, const QStringList& left, const QStringList& right,
                     const TDiffOptions& options) {
  const bool hasLeft = item.LeftIndex >= 0, hasRight = item.RightIndex >= 0;
  switch (item.Kind) {
    case dkLeftOnly:
      if (!hasLeft || hasRight) return "left-only row with wrong indices";
      break;
    case dkRightOnly:
      if (hasLeft || !hasRight) return "right-only row with wrong indices";
      break;
    case dkEqual:
      if (!hasLeft && !hasRight) return "equal row without lines";
      // Under IgnoreBlankLines an equal row may carry a line from only one side; otherwise it
      // needs both.
      if ((!hasLeft || !hasRight) && !options.IgnoreBlankLines) return "one-sided equal row";
      break;
    case dkDifferent: {
      if (!hasLeft || !hasRight) return "changed row without both lines";
      const QString &x = left[item.LeftIndex], &y = right[item.RightIndex];
      const TChangeRange range = ChangeRangeOf(x, y);
      if (range.Start < 0) return "bad change start";
      // Two zero lengths would mark a changed row whose lines do not differ.
      if (range.Len[0] < 0 || range.Len[1] < 0 || range.Len[0] + range.Len[1] == 0) return "bad change length";
      // The range must fit both lines; start 2 with left length 3 fails on a left line of 4
      // characters.
      if (range.Start + range.Len[0] > x.size() || range.Start + range.Len[1] > y.size())
        return "change range past the line";
      break;
    }
    default:
      return "unknown kind";
  }
  return "";
}

}  // namespace

testing::AssertionResult IsCompleteAlignment(const TDiffItems& items, const QStringList& left,
                                             const QStringList& right, const TDiffOptions& options) {
  qint64 nextLeft = 0, nextRight = 0;
  for (qsizetype r = 0; r < items.size(); ++r) {
    const TDiffItem& item = items[r];
    const std::string fault = RowFault(item, left, right, options);
    if (!fault.empty()) return testing::AssertionFailure() << "row " << r << ": " << fault;
    // A counter advances only on rows with a line on that side, so indices must run 0, 1, 2… with
    // no gap or repeat.
    if (item.LeftIndex >= 0 && item.LeftIndex != nextLeft++)
      return testing::AssertionFailure() << "row " << r << ": left index " << item.LeftIndex << " out of order";
    if (item.RightIndex >= 0 && item.RightIndex != nextRight++)
      return testing::AssertionFailure() << "row " << r << ": right index " << item.RightIndex << " out of order";
  }
  // Lines left out after the last row show up here, when a counter stops short of its side's size.
  if (nextLeft != left.size() || nextRight != right.size())
    return testing::AssertionFailure() << "lines missing: " << nextLeft << " of " << left.size() << " left, "
                                       << nextRight << " of " << right.size() << " right";
  return testing::AssertionSuccess();
}

qsizetype CountKind(const TDiffItems& items, TDiffKind kind) {
  return std::count_if(items.begin(), items.end(), [kind](const TDiffItem& i) { return i.Kind == kind; });
}

}  // namespace diffchecks
