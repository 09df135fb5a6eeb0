#include "diff/diffrows.h"

// Each gap gives max(p, q) rows for its p removed and q added lines; each match one row.
qsizetype RowCount(const std::vector<TMatch>& matches, qint32 nL, qint32 nR) {
  qsizetype rows = qsizetype(matches.size());
  qint32 i = 0, j = 0;
  for (const TMatch& match : matches) {
    rows += std::max(match.L - i, match.R - j);
    i = match.L + 1;
    j = match.R + 1;
  }
  return rows + std::max(nL - i, nR - j);
}

namespace {

template <class View>
TChangeRange RangeOf(View x, View y) {
  const qsizetype lx = x.size(), ly = y.size();
  qsizetype p = 0;
  while (p < lx && p < ly && x[p] == y[p]) ++p;
  qsizetype s = 0;
  while (s < lx - p && s < ly - p && x[lx - 1 - s] == y[ly - 1 - s]) ++s;
  return {static_cast<qint32>(p), {static_cast<qint32>(lx - p - s), static_cast<qint32>(ly - p - s)}};
}

bool IsAscii(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

}  // namespace

TChangeRange ChangeRangeOf(QStringView left, QStringView right) { return RangeOf(left, right); }

TChangeRange ChangeRangeOf(QByteArrayView left, QByteArrayView right) {
  // A 7-bit byte is one UTF-16 code unit; other lines are measured in their UTF-16 form.
  if (IsAscii(left) && IsAscii(right)) return RangeOf(left, right);
  return ChangeRangeOf(Utf16Of(left), Utf16Of(right));
}

TDiffItems BuildRows(const std::vector<TMatch>& matches, const QStringList& left, const QStringList& right,
                     const TDiffOptions& options) {
  TDiffItems rows;
  rows.reserve(RowCount(matches, static_cast<qint32>(left.size()), static_cast<qint32>(right.size())));
  ForEachRow(matches, left, right, options, [&rows](const TDiffItem& row) { rows.append(row); });
  return rows;
}

qsizetype RowOfMatch(const TDiffItems& rows, const TMatch& match) {
  // Every row before the match's has lines before both of its lines, every row after it lines
  // after them; a row with only one line tells by that one.
  qsizetype lo = std::max(match.L, match.R);
  qsizetype hi = std::min(qsizetype(match.L) + match.R + 1, rows.size());
  while (lo < hi) {
    const qsizetype mid = lo + (hi - lo) / 2;
    const TDiffItem& row = rows[mid];
    const bool before = row.LeftIndex >= 0 ? row.LeftIndex < match.L : row.RightIndex < match.R;
    if (before) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

void ApplyRowPatch(TDiffItems& rows, const TRowPatch& patch) {
  const qsizetype removed = patch.End - patch.Begin, added = patch.Rows.size();
  if (added > removed) rows.insert(patch.End, added - removed, TDiffItem{});
  else rows.remove(patch.Begin + added, removed - added);
  std::copy(patch.Rows.begin(), patch.Rows.end(), rows.begin() + patch.Begin);
  if (patch.Shift == 0) return;
  for (auto it = rows.begin() + patch.Begin + added; it != rows.end(); ++it) {
    qint32& index = patch.Side == 0 ? it->LeftIndex : it->RightIndex;
    if (index >= 0) index += patch.Shift;
  }
}
