#pragma once
// The rows of a comparison: the one alignment of the engine that every comparison of two texts
// shows, in the window and in the headless command alike.

#include "diff/diffengine.h"
#include "diff/diffrows.h"
#include "diff/linekeys.h"

// The rows of the two sides. With the key numbering of sides aligned before (the sides before a
// change), the lines that the change left as they were need no new keys; the numbering then
// holds these sides'.
TDiffItems AlignSides(const QStringList& left, const QStringList& right, const TDiffOptions& options,
                      TKeyNumbering* numbering = nullptr);

// The same rows for sides held as UTF-8, one at a time and in order (rowFound(const TDiffItem&)):
// no list of rows is held.
template <class RowFound>
void ForEachAlignedRow(const TUtf8Lines& left, const TUtf8Lines& right, const TDiffOptions& options,
                       RowFound rowFound) {
  const std::vector<TMatch> matches = ComputeMatches(left, right, options);
  ForEachRow(matches, left, right, options, rowFound);
}
