#pragma once
// The rows of a comparison: the one alignment of the engine that every comparison of two texts
// shows, in the window and in the headless command alike. The window keeps the alignment of the
// sides its rows are for, so that the rows after a change are found near the change.

#include "diff/diffengine.h"
#include "diff/diffrows.h"
#include "diff/keptalignment.h"
#include "diff/linekeys.h"
#include "text/linestore.h"
#include "workspace/side.h"

#include <array>
#include <functional>
#include <memory>

using TSideStores = std::array<TLineStore, SideCount>;

// The same rows for sides held as UTF-8, one at a time and in order (rowFound(const TDiffItem&)):
// no list of rows is held.
template <class RowFound>
void ForEachAlignedRow(const TUtf8Lines& left, const TUtf8Lines& right, const TDiffOptions& options,
                       RowFound rowFound) {
  const std::vector<TMatch> matches = ComputeMatches(left, right, options);
  ForEachRow(matches, left, right, options, rowFound);
}

// The rows that new rows replaced: all, or Count old rows from First on by NewCount new ones (the
// rows after them show the same lines as before, perhaps under other line numbers).
struct TRowsChange {
  bool All = true;
  qsizetype First = 0;
  qsizetype Count = 0;
  qsizetype NewCount = 0;
};

// The sides an alignment was made for, and the alignment.
struct TAlignedSides {
  TSideStores Sides;
  TKeptAlignment Alignment;
};

// Rows computed: all of them, or a patch of the rows before.
struct TAlignedRows {
  bool Patched = false;
  TDiffItems Rows;  // all rows, when not patched
  TRowPatch Patch;
};

// The rows of the sides. With `kept` the alignment of the sides that `rows` are for, a change of
// one side is re-aligned near it and the rows come as a patch of `rows`; `kept` is then this
// alignment (a new one when there was none, or when the options differ). When this raises, kept
// is emptied.
TAlignedRows AlignSides(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides>& kept,
                        const TDiffItems& rows);
// Told the count of lines the alignment read since it last told, while it reads the sides' lines
// to key them (the guide that pairs right lines with left ones reads some a second time); it may
// raise to stop the alignment.
using TAlignProgress = std::function<void(qsizetype linesRead)>;
// All rows of the sides, and in `kept` their alignment (emptied when this raises).
TDiffItems AlignAllSides(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides>& kept,
                         const TAlignProgress& progress = {});
// All rows of the sides at once.
TDiffItems AlignSides(const TLineStore& left, const TLineStore& right, const TDiffOptions& options);
