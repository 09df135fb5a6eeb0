/*
 * Plans and applies the copy of a difference block from one side over another, and maps line
 * breaks for a copy of a whole side. GetBlockRange finds a block's lines on one side.
 * PlanBlockCopy applies it to both sides of the block that GetDiffBlockBounds finds, then clamps
 * the target range to the target's size. ChangesLines and ApplyBlockCopy test and carry out that
 * plan on line stores, and CopyBlock does the same on string lists. BreakSourcesOfSideCopy pairs
 * lines row by row and, inside blocks, by place, falling back to BreakSourcesByPlace.
 */
#include "workspace/merging.h"

#include "workspace/navigation.h"

#include <algorithm>

TLineRange GetBlockRange(const TDiffItems& items, TSide side, int first, int last, int sideLineCount) {
  int lo = -1;
  int hi = -1;
  for (int i = first; i <= last; ++i) {
    const int line = LineOf(items[i], side);
    if (line < 0) continue;
    // Rows whose lines on the side are 4, -1 and 5 give lo 4 and hi 5, so the range is {4, 2}.
    lo = lo < 0 ? line : std::min(lo, line);
    hi = std::max(hi, line);
  }
  if (lo >= 0) return {lo, hi - lo + 1};
  // With no line in the block, the nearest line above (say 7) gives {8, 0}. Failing that, the
  // nearest below gives its own line, and failing both, the end of the side.
  for (int i = first - 1; i >= 0; --i)
    if (LineOf(items[i], side) >= 0) return {LineOf(items[i], side) + 1, 0};
  for (qsizetype i = last + 1; i < items.size(); ++i)
    if (LineOf(items[i], side) >= 0) return {LineOf(items[i], side), 0};
  return {sideLineCount, 0};
}

TBlockCopy PlanBlockCopy(const TDiffItems& items, int index, TSide from, TSide to, qsizetype targetLineCount) {
  const TBlockBounds block = GetDiffBlockBounds(items, index);
  if (block.First < 0) return {};
  // The line count 0 passed here never matters: a source range without lines returns at once.
  const TLineRange source = GetBlockRange(items, from, block.First, block.Last, 0);
  if (source.Count == 0) return {};
  const int size = int(targetLineCount);
  const TLineRange range = GetBlockRange(items, to, block.First, block.Last, size);
  // The start is clamped into 0..size and the count trimmed so the range ends inside the target:
  // size 10 and {9, 3} give {9, 1}.
  const int start = std::clamp(range.Start, 0, size);
  return {{start, std::min(range.Count, size - start)}, source};
}

bool ChangesLines(const TBlockCopy& copy, const TLineStore& source, const TLineStore& target) {
  // Different counts always change the target, since lines are inserted or removed.
  if (copy.Source.Count != copy.Target.Count) return true;
  for (int j = 0; j < copy.Target.Count; ++j)
    if (source.Utf8(copy.Source.Start + j) != target.Utf8(copy.Target.Start + j)) return true;
  return false;
}

void ApplyBlockCopy(const TBlockCopy& copy, const TLineStore& source, TLineStore& target) {
  target.Replace(copy.Target.Start, copy.Target.Count, source, copy.Source.Start, copy.Source.Count);
}

void CopyBlock(const TDiffItems& items, int index, TSide from, TSide to, const QStringList& source,
               QStringList& target) {
  const TBlockCopy copy = PlanBlockCopy(items, index, from, to, target.size());
  const auto [start, count] = copy.Target;
  const QStringList lines = source.mid(copy.Source.Start, copy.Source.Count);
  QStringList result;
  result.reserve(target.size() - count + lines.size());
  // Target lines before the block, then the source lines, then the target lines after the replaced
  // ones.
  result << target.mid(0, start) << lines << target.mid(start + count);
  target = std::move(result);
}

QList<qsizetype> BreakSourcesOfSideCopy(const TDiffItems& items, TSide from, TSide to, qsizetype sourceCount,
                                        qsizetype targetCount) {
  QList<qsizetype> breaks(sourceCount, -1);
  QList<qsizetype> blockSource;
  QList<qsizetype> blockTarget;
  qsizetype nextSource = 0;
  qsizetype nextTarget = 0;
  bool aligned = true;
  // A block's lines pair up in order, as a block copy pairs them.
  const auto endBlock = [&] {
    // Lines pair by position inside the block: source 3, 4, 5 against target 7, 8 gives 3→7 and
    // 4→8, and 5 stays -1.
    for (qsizetype k = 0; k < blockSource.size() && k < blockTarget.size(); ++k) breaks[blockSource[k]] = blockTarget[k];
    blockSource.clear();
    blockTarget.clear();
  };
  for (const TDiffItem& item : items) {
    const int source = LineOf(item, from);
    const int target = LineOf(item, to);
    // The increment runs only for rows with a line on that side, so each side's lines must appear
    // as 0, 1, 2 and so on in row order. Any gap or reordering ends the pairing.
    aligned = aligned && (source < 0 || source == nextSource++) && (target < 0 || target == nextTarget++);
    if (!aligned) break;
    if (item.Kind != dkEqual) {
      if (source >= 0) blockSource.append(source);
      if (target >= 0) blockTarget.append(target);
      continue;
    }
    endBlock();
    if (source >= 0) breaks[source] = target;
  }
  endBlock();
  // The pairing is dropped as well when the rows do not reach every line of either side.
  if (!aligned || nextSource != sourceCount || nextTarget != targetCount) return BreakSourcesByPlace(sourceCount, targetCount);
  return breaks;
}

QList<qsizetype> BreakSourcesByPlace(qsizetype sourceCount, qsizetype targetCount) {
  QList<qsizetype> breaks(sourceCount);
  // Source 3 against target 2 gives {0, 1, -1}.
  for (qsizetype i = 0; i < sourceCount; ++i) breaks[i] = i < targetCount ? i : -1;
  return breaks;
}
