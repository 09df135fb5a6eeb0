#pragma once
// Moved blocks: after the alignment, runs of left lines that the alignment left unmatched
// (removed, or paired by position in a changed row) that arrive elsewhere as a run of unmatched
// right lines, line for line with equal keys (so the comparison options apply). A block holds at
// least kMinMovedLines lines, or fewer lines that each occur once in each file.

#include "diff/diffrecords.h"
#include "diff/realign.h"

#include <cstdint>
#include <span>
#include <vector>

// Length left lines from LeftLine moved to as many right lines from RightLine.
struct TMovedBlock {
  qint32 LeftLine = 0;
  qint32 RightLine = 0;
  qint32 Length = 0;
  friend bool operator==(const TMovedBlock&, const TMovedBlock&) = default;
};

// Fewer lines than this move only when each of them occurs once in each file.
constexpr qint32 kMinMovedLines = 3;

// The moved blocks of a list of rows, and for each row that shows a moved line the row that
// shows its counterpart.
class TMovedBlocks {
public:
  TMovedBlocks() = default;
  // Blocks in ascending order of LeftLine, found in these rows.
  TMovedBlocks(std::vector<TMovedBlock> blocks, const TDiffItems& rows);

  const std::vector<TMovedBlock>& Blocks() const { return FBlocks; }
  bool IsEmpty() const { return FBlocks.empty(); }
  // The row that shows the counterpart of the row's moved line: of its left line when both of a
  // changed row's lines moved. -1 for a row without a moved line.
  qsizetype CounterpartOf(qsizetype row) const;
  // The side's line of the row is in a moved block.
  bool IsMoved(qsizetype row, int side) const;
  // Each block's ends as rows: the rows of its first left line and of its first right line, and
  // of its last ones.
  struct TBlockRows {
    qsizetype LeftFirst, LeftLast, RightFirst, RightLast;
  };
  const std::vector<TBlockRows>& BlockRows() const { return FBlockRows; }

private:
  struct TMovedRow {
    qsizetype Row;
    qsizetype Counterpart[2];  // by the side whose line moved; -1 for a side whose line did not
  };
  const TMovedRow* Find(qsizetype row) const;

  std::vector<TMovedBlock> FBlocks;
  std::vector<TMovedRow> FRows;  // in ascending order of Row
  std::vector<TBlockRows> FBlockRows;
};

// Finds the moved blocks of rows aligned from lines with these key ids (one numbering for both
// sides); counts are those of the ids. The unmatched left lines are walked in order: at each the
// longest run of unmatched right lines not yet taken that repeats the lines from there is taken
// when it qualifies (the first of equal length), and the walk goes on after it.
TMovedBlocks FindMovedBlocks(const TDiffItems& rows, std::span<const std::int32_t> leftIds,
                             std::span<const std::int32_t> rightIds, const TKeyCounts& counts);
// The same for two line lists, keyed under the options.
TMovedBlocks FindMovedBlocks(const TDiffItems& rows, const QStringList& left, const QStringList& right,
                             const TDiffOptions& options);
