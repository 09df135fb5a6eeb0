// Moved blocks: a table of cases (moved, moved and edited, moved twice, swapped, repeated lines
// that must not count, the options) against a small reference that looks for the blocks line by
// line with plain strings; and random inputs against the same reference.

#include "diff/diffchecks.h"
#include "diff/movedblocks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void PrintBlocks(const std::vector<TMovedBlock>& blocks, std::ostream* os) {
  for (const TMovedBlock& b : blocks) *os << " (" << b.LeftLine << "->" << b.RightLine << " x" << b.Length << ")";
}

}  // namespace

void PrintTo(const TMovedBlock& b, std::ostream* os) { PrintBlocks({b}, os); }

namespace {

// The reference: the rule read literally, with keys as strings and every place tried.
std::vector<TMovedBlock> ReferenceMoves(const TDiffItems& rows, const QStringList& left, const QStringList& right,
                                        const TDiffOptions& options) {
  std::vector<bool> freeLeft(left.size()), freeRight(right.size());
  for (const TDiffItem& row : rows) {
    if (row.Kind == dkLeftOnly || row.Kind == dkDifferent) freeLeft[row.LeftIndex] = true;
    if (row.Kind == dkRightOnly || row.Kind == dkDifferent) freeRight[row.RightIndex] = true;
  }
  const auto key = [&](const QStringList& lines, qint32 i) { return NormalizeLine(lines[i], options); };
  const auto once = [&](const QString& k) {
    const auto count = [&](const QStringList& lines) {
      return std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return NormalizeLine(l, options) == k; });
    };
    return count(left) == 1 && count(right) == 1;
  };
  std::vector<TMovedBlock> blocks;
  for (qint32 l = 0; l < left.size();) {
    TMovedBlock best{l, -1, 0};
    for (qint32 r = 0; freeLeft[l] && r < right.size(); ++r) {
      qint32 n = 0;
      while (l + n < left.size() && r + n < right.size() && freeLeft[l + n] && freeRight[r + n] &&
             key(left, l + n) == key(right, r + n))
        ++n;
      if (n > best.Length) best = {l, r, n};
    }
    bool qualifies = best.Length >= kMinMovedLines;
    if (best.Length > 0 && !qualifies) {
      qualifies = true;
      for (qint32 k = 0; k < best.Length; ++k) qualifies = qualifies && once(key(left, l + k));
    }
    if (!qualifies) {
      ++l;
      continue;
    }
    for (qint32 k = 0; k < best.Length; ++k) freeRight[best.RightLine + k] = false;
    blocks.push_back(best);
    l += best.Length;
  }
  return blocks;
}

QStringList Split(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

struct TMoveCase {
  const char* Name;
  const char* Left;
  const char* Right;
  TDiffOptions Options;
  std::vector<TMovedBlock> Blocks;
  friend void PrintTo(const TMoveCase& c, std::ostream* os) { *os << c.Name; }
};

TDiffOptions IgnoringCase() {
  TDiffOptions o;
  o.IgnoreCase = true;
  return o;
}

const TMoveCase kCases[] = {
    {"BlockMovedToTheEnd", "f1 f2 f3 a b c d", "a b c d f1 f2 f3", {}, {{0, 4, 3}}},
    {"MovedAndEdited", "m1 m2 m3 m4 m5 m6 a b c d e f g", "a b c d e f g m1 m2 m3 M4 m5 m6", {},
     {{0, 7, 3}, {4, 11, 2}}},
    // At the top the removed block stands opposite the added one: changed rows, both moved.
    {"TwoBlocksSwapped", "a1 a2 a3 x y z w b1 b2 b3", "b1 b2 b3 x y z w a1 a2 a3", {}, {{0, 7, 3}, {7, 0, 3}}},
    {"MovedTwiceOnlyOneArrivalCounts", "m1 m2 m3 a b c d e f g h", "a b c d m1 m2 m3 e f g h m1 m2 m3", {},
     {{0, 4, 3}}},
    {"CopiedLinesTakeTheFirstArrival", "m1 m2 m3 a b c d e f g h", "a b c d e f g h m1 m2 m3 m1 m2 m3", {},
     {{0, 8, 3}}},
    {"RepeatedShortLinesDoNotCount", "} a b c d } e", "a b c d } } e", {}, {}},
    {"TwoRepeatedLinesDoNotCount", "} } a b c d e", "a b c d e } } }", {}, {}},
    {"AUniqueLineMovesAlone", "u a b c d", "a b c d u", {}, {{0, 4, 1}}},
    {"AUniqueLineThatAlsoStaysDoesNot", "u a b c d u", "a b c d u u", {}, {}},
    {"ThreeRepeatedLinesCount", "} } } a b c d e", "a b c d e } } }", {}, {{0, 5, 3}}},
    {"OptionsApply", "F1 F2 F3 a b c d", "a b c d f1 f2 f3", IgnoringCase(), {{0, 4, 3}}},
    {"WithoutOptionsCaseDiffers", "F1 F2 F3 a b c d", "a b c d f1 f2 f3", {}, {}},
    {"NothingMoved", "a b c", "a x c", {}, {}},
};

class MovedBlocksTest : public testing::TestWithParam<TMoveCase> {};

TEST_P(MovedBlocksTest, BlocksAsTheTableAndTheReferenceSay) {
  const TMoveCase& c = GetParam();
  const QStringList left = Split(c.Left), right = Split(c.Right);
  const TDiffItems rows = ComputeDiff(left, right, c.Options);
  const TMovedBlocks moved = FindMovedBlocks(rows, left, right, c.Options);
  EXPECT_EQ(moved.Blocks(), c.Blocks);
  EXPECT_EQ(ReferenceMoves(rows, left, right, c.Options), c.Blocks);
}

INSTANTIATE_TEST_SUITE_P(Cases, MovedBlocksTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TMoveCase>& info) { return info.param.Name; });

// Each row of a block names the row of its counterpart, both ways; a changed row whose two lines
// both moved names its left line's counterpart, and rows without a moved line name none.
TEST(MovedBlockRowsTest, CounterpartsGoBothWays) {
  const QStringList left = Split("a1 a2 a3 x y z w b1 b2 b3 q"), right = Split("b1 b2 b3 x y z w a1 a2 a3");
  const TDiffItems rows = ComputeDiff(left, right, {});
  const TMovedBlocks moved = FindMovedBlocks(rows, left, right, {});
  for (qsizetype row = 0; row < rows.size(); ++row) {
    const qsizetype counterpart = moved.CounterpartOf(row);
    const TDiffItem& item = rows[row];
    if (counterpart < 0) {
      EXPECT_FALSE(item.LeftIndex >= 0 && left[item.LeftIndex].size() == 2 && item.Kind != dkEqual) << row;
      continue;
    }
    EXPECT_EQ(moved.CounterpartOf(counterpart), row);
    if (moved.IsMoved(row, 0)) EXPECT_EQ(left[item.LeftIndex], right[rows[counterpart].RightIndex]) << row;
    else EXPECT_EQ(right[item.RightIndex], left[rows[counterpart].LeftIndex]) << row;
  }
  EXPECT_EQ(moved.CounterpartOf(rows.size() - 1), -1) << "q was removed, not moved";
}

// Random sides built from a few blocks shuffled, with lines that repeat: the engine's pass
// against the reference, under a few options.
TEST(MovedBlocksRandomTest, AsTheReference) {
  std::mt19937 rng(4711);
  const QStringList pool = Split("a b c d e } { return x X y");
  for (int round = 0; round < 400; ++round) {
    QList<QStringList> blocks;
    for (int b = 0; b < 5; ++b) {
      QStringList block;
      const int length = 1 + int(rng() % 4);
      for (int k = 0; k < length; ++k)
        block.append(rng() % 3 ? QStringLiteral("u%1_%2").arg(b).arg(k) : pool[rng() % pool.size()]);
      blocks.append(block);
    }
    QStringList left, right;
    for (const QStringList& block : blocks) left += block;
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (const QStringList& block : blocks) right += (rng() % 5 ? block : QStringList{pool[rng() % pool.size()]});
    const TDiffOptions options = diffchecks::OptionsFromBits(int(rng() % 2));
    const TDiffItems rows = ComputeDiff(left, right, options);
    const std::vector<TMovedBlock> expected = ReferenceMoves(rows, left, right, options);
    ASSERT_EQ(FindMovedBlocks(rows, left, right, options).Blocks(), expected)
        << "round " << round << "\nleft:  " << left.join(u' ').toStdString()
        << "\nright: " << right.join(u' ').toStdString();
  }
}

}  // namespace
