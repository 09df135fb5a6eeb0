#include "diff/movedblocks.h"

#include "diff/linekeys.h"

#include <algorithm>

namespace {

// How many places of a line among the unmatched right lines are tried: a line that stands in
// many (a lone brace) starts a block at one of the first few or at none, so the walk stays linear.
constexpr std::size_t kMaxStarts = 64;

bool Unmatched(const TDiffItem& row, int side) {
  return row.Kind == (side == 0 ? dkLeftOnly : dkRightOnly) || row.Kind == dkDifferent;
}

// An unmatched right line by the id of its key, for finding the places of a left line.
struct TRightPlace {
  std::int32_t Id;
  qint32 Line;
  friend bool operator<(const TRightPlace& a, const TRightPlace& b) {
    return a.Id != b.Id ? a.Id < b.Id : a.Line < b.Line;
  }
};

class TMoveFinder {
public:
  TMoveFinder(const TDiffItems& rows, std::span<const std::int32_t> leftIds, std::span<const std::int32_t> rightIds,
              const TKeyCounts& counts)
      : FIds{leftIds, rightIds}, FCounts(counts) {
    for (int side = 0; side < 2; ++side) FUnmatched[side].assign(FIds[side].size(), false);
    for (const TDiffItem& row : rows) {
      if (Unmatched(row, 0)) FUnmatched[0][size_t(row.LeftIndex)] = true;
      if (Unmatched(row, 1)) {
        FUnmatched[1][size_t(row.RightIndex)] = true;
        FPlaces.push_back({FIds[1][size_t(row.RightIndex)], row.RightIndex});
      }
    }
    std::sort(FPlaces.begin(), FPlaces.end());
    FNextFree.resize(FPlaces.size() + 1);
    for (std::size_t i = 0; i < FNextFree.size(); ++i) FNextFree[i] = i;
    FPlaceOfLine.assign(FIds[1].size(), 0);
    for (std::size_t i = 0; i < FPlaces.size(); ++i) FPlaceOfLine[size_t(FPlaces[i].Line)] = i;
  }

  std::vector<TMovedBlock> Find() {
    std::vector<TMovedBlock> blocks;
    if (FPlaces.empty()) return blocks;
    const qint32 count = qint32(FIds[0].size());
    for (qint32 line = 0; line < count;) {
      const TMovedBlock block = FUnmatched[0][size_t(line)] ? LongestFrom(line) : TMovedBlock{};
      if (!Qualifies(block)) {
        ++line;
        continue;
      }
      // A right line moves once: taken, it is matched, and its place is passed over from then on.
      for (qint32 k = 0; k < block.Length; ++k) {
        FUnmatched[1][size_t(block.RightLine + k)] = false;
        const std::size_t place = FPlaceOfLine[size_t(block.RightLine + k)];
        FNextFree[place] = place + 1;
      }
      blocks.push_back(block);
      line += block.Length;
    }
    return blocks;
  }

private:
  bool Free(int side, qint32 line) const {
    return size_t(line) < FUnmatched[side].size() && FUnmatched[side][size_t(line)];
  }

  // The longest run of free right lines that repeats the unmatched left lines from this one.
  TMovedBlock LongestFrom(qint32 leftLine) const {
    TMovedBlock best{leftLine, -1, 0};
    const std::int32_t id = FIds[0][size_t(leftLine)];
    std::size_t place = std::size_t(std::lower_bound(FPlaces.begin(), FPlaces.end(), TRightPlace{id, -1}) - FPlaces.begin());
    for (std::size_t tried = 0; tried < kMaxStarts; ++tried, ++place) {
      place = NextFree(place);
      if (place == FPlaces.size() || FPlaces[place].Id != id) break;
      const qint32 rightLine = FPlaces[place].Line;
      qint32 length = 1;
      while (Free(0, leftLine + length) && Free(1, rightLine + length) &&
             FIds[0][size_t(leftLine + length)] == FIds[1][size_t(rightLine + length)])
        ++length;
      if (length > best.Length) best = {leftLine, rightLine, length};
    }
    return best;
  }

  // The first place from this one whose line is not taken; path halving keeps the walk short
  // however many places were taken.
  std::size_t NextFree(std::size_t place) const {
    while (FNextFree[place] != place) {
      FNextFree[place] = FNextFree[FNextFree[place]];
      place = FNextFree[place];
    }
    return place;
  }

  bool Qualifies(const TMovedBlock& block) const {
    if (block.Length >= kMinMovedLines) return true;
    if (block.Length == 0) return false;
    for (qint32 k = 0; k < block.Length; ++k)
      if (!FCounts.OnceEach(FIds[0][size_t(block.LeftLine + k)])) return false;
    return true;
  }

  std::span<const std::int32_t> FIds[2];
  const TKeyCounts& FCounts;
  std::vector<bool> FUnmatched[2];  // by line; a right line taken by a block is matched
  std::vector<TRightPlace> FPlaces;
  mutable std::vector<std::size_t> FNextFree;  // by place: itself when free, else a place after it
  std::vector<std::size_t> FPlaceOfLine;       // by right line: its place, for an unmatched one
};

// The row of each line of the blocks on one side, in the order of the blocks' lines there.
std::vector<qsizetype> RowsOfLines(const std::vector<TMovedBlock>& blocks, const TDiffItems& rows, int side) {
  // (line, place in the result) for every moved line of the side, in ascending order of line.
  std::vector<std::pair<qint32, std::size_t>> wanted;
  for (const TMovedBlock& block : blocks)
    for (qint32 k = 0; k < block.Length; ++k) wanted.push_back({(side == 0 ? block.LeftLine : block.RightLine) + k, wanted.size()});
  std::sort(wanted.begin(), wanted.end());
  std::vector<qsizetype> found(wanted.size(), -1);
  std::size_t next = 0;
  for (qsizetype row = 0; row < rows.size() && next < wanted.size(); ++row) {
    const qint32 line = side == 0 ? rows[row].LeftIndex : rows[row].RightIndex;
    if (line == wanted[next].first) found[wanted[next++].second] = row;
  }
  return found;
}

}  // namespace

TMovedBlocks::TMovedBlocks(std::vector<TMovedBlock> blocks, const TDiffItems& rows) : FBlocks(std::move(blocks)) {
  const std::vector<qsizetype> leftRows = RowsOfLines(FBlocks, rows, 0);
  const std::vector<qsizetype> rightRows = RowsOfLines(FBlocks, rows, 1);
  std::size_t first = 0;
  for (const TMovedBlock& block : FBlocks) {
    const std::size_t last = first + std::size_t(block.Length) - 1;
    FBlockRows.push_back({leftRows[first], leftRows[last], rightRows[first], rightRows[last]});
    first = last + 1;
  }
  for (std::size_t k = 0; k < leftRows.size(); ++k) {
    FRows.push_back({leftRows[k], {rightRows[k], -1}});
    FRows.push_back({rightRows[k], {-1, leftRows[k]}});
  }
  std::sort(FRows.begin(), FRows.end(), [](const TMovedRow& a, const TMovedRow& b) { return a.Row < b.Row; });
  // A changed row whose two lines both moved holds one entry with both counterparts.
  std::vector<TMovedRow> merged;
  for (const TMovedRow& row : FRows) {
    if (!merged.empty() && merged.back().Row == row.Row) {
      for (int side = 0; side < 2; ++side)
        if (row.Counterpart[side] >= 0) merged.back().Counterpart[side] = row.Counterpart[side];
    } else {
      merged.push_back(row);
    }
  }
  FRows = std::move(merged);
}

const TMovedBlocks::TMovedRow* TMovedBlocks::Find(qsizetype row) const {
  const auto found = std::lower_bound(FRows.begin(), FRows.end(), row,
                                      [](const TMovedRow& r, qsizetype wanted) { return r.Row < wanted; });
  return found != FRows.end() && found->Row == row ? &*found : nullptr;
}

qsizetype TMovedBlocks::CounterpartOf(qsizetype row) const {
  const TMovedRow* moved = Find(row);
  if (!moved) return -1;
  return moved->Counterpart[0] >= 0 ? moved->Counterpart[0] : moved->Counterpart[1];
}

bool TMovedBlocks::IsMoved(qsizetype row, int side) const {
  const TMovedRow* moved = Find(row);
  return moved && moved->Counterpart[side] >= 0;
}

TMovedBlocks FindMovedBlocks(const TDiffItems& rows, std::span<const std::int32_t> leftIds,
                             std::span<const std::int32_t> rightIds, const TKeyCounts& counts) {
  return TMovedBlocks(TMoveFinder(rows, leftIds, rightIds, counts).Find(), rows);
}

TMovedBlocks FindMovedBlocks(const TDiffItems& rows, const QStringList& left, const QStringList& right,
                             const TDiffOptions& options) {
  const TLineIds ids = InternKeys(left, right, options);
  return FindMovedBlocks(rows, ids.Left, ids.Right, TKeyCounts(ids.Left, ids.Right, ids.DistinctCount));
}
