#pragma once
// From the match list to the rows the user sees: the unmatched lines of each gap paired by
// position and the blank-line rule; and the changed stretch of a paired row, from its lines.

#include "diff/diffrecords.h"
#include "diff/linereaders.h"
#include "diff/realign.h"
#include "diff/utf8lines.h"

#include <algorithm>
#include <span>
#include <vector>

// The matches must ascend in both indices and refer to lines of the two lists.
TDiffItems BuildRows(const std::vector<TMatch>& matches, const QStringList& left, const QStringList& right,
                     const TDiffOptions& options);

// How many rows the matches make between sides of nL and nR lines: each match one, each gap as
// many as its longer side.
qsizetype RowCount(const std::vector<TMatch>& matches, qint32 nL, qint32 nR);

// The change range of a changed row from its two lines, as loaded and case-sensitively: the
// stretch left after the common prefix and the common suffix that does not reach into it. Lines
// held as UTF-8 get the range of their UTF-16 form.
TChangeRange ChangeRangeOf(QStringView left, QStringView right);
TChangeRange ChangeRangeOf(QByteArrayView left, QByteArrayView right);

namespace diffrows {

template <class Reader>
struct TRowContext {
  Reader Left, Right;
  bool BlankLinesEqual;
  const TLineFilters& Filters;
};

// A row whose every line a filter matches counts as equal: a filtered line against a filtered
// one, or one alone. A filtered line opposite one that is not stays a difference.
template <class Reader>
bool FilteredRow(TRowContext<Reader>& c, qint32 leftIndex, qint32 rightIndex) {
  if (c.Filters.IsEmpty()) return false;
  return (leftIndex < 0 || c.Filters.Matches(c.Left.Line(leftIndex))) &&
         (rightIndex < 0 || c.Filters.Matches(c.Right.Line(rightIndex)));
}

template <class Reader>
TDiffItem MakeRow(TRowContext<Reader>& c, qint32 leftIndex, qint32 rightIndex, TDiffKind kind) {
  TDiffItem item;
  item.LeftIndex = leftIndex;
  item.RightIndex = rightIndex;
  item.Kind = kind;
  // A row with a blank line on either side counts as equal.
  if (c.BlankLinesEqual && ((leftIndex >= 0 && IsBlankLine(c.Left.Line(leftIndex))) ||
                            (rightIndex >= 0 && IsBlankLine(c.Right.Line(rightIndex))))) {
    item.Kind = dkEqual;
  } else if (FilteredRow(c, leftIndex, rightIndex)) {
    item.Kind = dkEqual;
  }
  return item;
}

// One gap: left lines [i, iEnd) and right lines [j, jEnd), none of them matched. The k-th removed
// line is paired with the k-th added line; surplus removed lines follow, then surplus added lines.
template <class Reader, class RowFound>
void ForEachGapRow(TRowContext<Reader>& c, qint32 i, qint32 iEnd, qint32 j, qint32 jEnd, RowFound& rowFound) {
  const qint32 paired = std::min(iEnd - i, jEnd - j);
  for (qint32 k = 0; k < paired; ++k) rowFound(MakeRow(c, i + k, j + k, dkDifferent));
  for (qint32 l = i + paired; l < iEnd; ++l) rowFound(MakeRow(c, l, -1, dkLeftOnly));
  for (qint32 r = j + paired; r < jEnd; ++r) rowFound(MakeRow(c, -1, r, dkRightOnly));
}

}  // namespace diffrows

namespace diffrows {

// The rows from the cells (i, j) to (iEnd, jEnd) of the table, through these matches.
template <class Reader, class RowFound>
void ForEachRowBetween(TRowContext<Reader>& c, std::span<const TMatch> matches, qint32 i, qint32 j, qint32 iEnd,
                       qint32 jEnd, RowFound& rowFound) {
  for (const TMatch& match : matches) {
    ForEachGapRow(c, i, match.L, j, match.R, rowFound);
    TDiffItem equal;
    equal.LeftIndex = match.L;
    equal.RightIndex = match.R;
    rowFound(equal);
    i = match.L + 1;
    j = match.R + 1;
  }
  ForEachGapRow(c, i, iEnd, j, jEnd, rowFound);
}

}  // namespace diffrows

// Calls rowFound(const TDiffItem&) for every row, in order. Each side's lines are read in
// ascending order, so lines held as UTF-8 are walked once.
template <class Lines, class RowFound>
void ForEachRow(const std::vector<TMatch>& matches, const Lines& left, const Lines& right, const TDiffOptions& options,
                RowFound rowFound) {
  using namespace diffrows;
  TRowContext<decltype(ReaderOf(left))> c{ReaderOf(left), ReaderOf(right), options.IgnoreBlankLines,
                                          options.LineFilters};
  ForEachRowBetween(c, std::span<const TMatch>(matches), 0, 0, static_cast<qint32>(left.size()),
                    static_cast<qint32>(right.size()), rowFound);
}

// The rows of changed sides as an edit of the rows before: old rows [Begin, End) are replaced by
// Rows, and the rows after keep their lines, whose index on the changed side moves by Shift.
struct TRowPatch {
  qsizetype Begin = 0;
  qsizetype End = 0;
  TDiffItems Rows;
  int Side = 0;
  qint32 Shift = 0;
};

// Index of the row of a match in rows built from a match list that holds it.
qsizetype RowOfMatch(const TDiffItems& rows, const TMatch& match);

// The row patch for a match patch: oldRows are the rows of oldMatches and the old sides; the lines
// are those of the new sides. Only the rows of the gaps the match patch touches are built anew.
template <class Lines>
TRowPatch RowPatchOf(const TDiffItems& oldRows, std::span<const TMatch> oldMatches, const TMatchPatch& patch,
                     const Lines& left, const Lines& right, const TDiffOptions& options) {
  using namespace diffrows;
  TRowPatch rows;
  rows.Side = patch.Side;
  rows.Shift = patch.Shift;
  qint32 i = 0, j = 0, iEnd = static_cast<qint32>(left.size()), jEnd = static_cast<qint32>(right.size());
  if (patch.Begin > 0) {
    const TMatch& kept = oldMatches[patch.Begin - 1];
    rows.Begin = RowOfMatch(oldRows, kept) + 1;
    i = kept.L + 1;
    j = kept.R + 1;
  }
  rows.End = oldRows.size();
  if (patch.End < oldMatches.size()) {
    const TMatch& resumed = oldMatches[patch.End];
    rows.End = RowOfMatch(oldRows, resumed);
    iEnd = resumed.L + (patch.Side == 0 ? patch.Shift : 0);
    jEnd = resumed.R + (patch.Side == 1 ? patch.Shift : 0);
  }
  TRowContext<decltype(ReaderOf(left))> c{ReaderOf(left), ReaderOf(right), options.IgnoreBlankLines,
                                          options.LineFilters};
  const auto append = [&rows](const TDiffItem& row) { rows.Rows.append(row); };
  ForEachRowBetween(c, std::span<const TMatch>(patch.Matches), i, j, iEnd, jEnd, append);
  return rows;
}

// The old rows with the patch applied.
void ApplyRowPatch(TDiffItems& rows, const TRowPatch& patch);
