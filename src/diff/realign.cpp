#include "diff/realign.h"

#include "diff/leftmostlcs.h"

#include <algorithm>
#include <array>

// Why a local answer is exact.
//
// Rows of the table are the changed side's lines, columns the other side's (the table is
// transposed when the right side changed). The matches LeftmostLcs gives are the lowest of all
// longest paths (in the transposed table: the rightmost); call it the old path. P(i, j) and S(i, j)
// are the longest common subsequences of the prefixes before and the suffixes after a cell; rows
// above the change keep their P, rows below it their S.
//
// A window of rows [top, bottom) holds the change. X0 is the old path's cell in row top where the
// new path must enter the window, Y0 its cell in the window's last row; C is the old path up to X0,
// then the lowest path Q of the new sub-table from X0 to Y0 (LeftmostLcs of the window), then the
// old path from Y0 on. C is the new lowest path when (1) no path of the new table weighs more than
// C, and (2) every path through a cell of row top or of the last row on the lower side of C weighs
// less than C: then a lower path of equal weight would, in a stretch where it leaves C, have to
// stay inside one of the three parts, each of which is already the lowest there.
//
// Paths are weighed through the two rows. For a cell far from the old path, its slack (the longest
// path through it falls short of the old length by that much) is bounded from below by counting
// along the old path: a line matched there whose key occurs once on each side cannot be matched
// across the cell; beyond the band of diagonals the old cost allows, the slack grows anyway. The
// new lines add at most Gain to any path outside the window, so cells whose slack exceeds
// Gain − (weight of C − old length) carry no rival path. For the cells near the path the same
// counts bound P in row top and S in the last row, exactly where the old path runs through lines
// that occur once on each side, and a walk over the window from those bounds weighs every path
// that stays near. When any of this does not hold, the window grows, and at last the whole
// alignment is computed.

namespace {

using i64 = std::int64_t;

struct TCell {
  i64 Row = 0;
  i64 Col = 0;
};

// The old matches with the changed side as rows.
class TPath {
public:
  TPath(std::span<const TMatch> matches, bool transposed, i64 rows, i64 cols)
      : FMatches(matches), FTransposed(transposed), FRows(rows), FCols(cols) {}

  i64 Size() const { return i64(FMatches.size()); }
  i64 Row(i64 k) const { return FTransposed ? FMatches[k].R : FMatches[k].L; }
  i64 Col(i64 k) const { return FTransposed ? FMatches[k].L : FMatches[k].R; }
  i64 Rows() const { return FRows; }
  i64 Cols() const { return FCols; }
  // The path that is lowest in the original table is the rightmost one of the transposed table.
  bool Rightmost() const { return FTransposed; }

  // Index of the first match in this row or below.
  i64 FirstFrom(i64 row) const {
    i64 lo = 0, hi = Size();
    while (lo < hi) {
      const i64 mid = lo + (hi - lo) / 2;
      if (Row(mid) < row) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // Gap k runs from Start(k) to End(k), the cell of match k (or the table's end for the last gap).
  TCell Start(i64 gap) const { return gap == 0 ? TCell{} : TCell{Row(gap - 1) + 1, Col(gap - 1) + 1}; }
  TCell End(i64 gap) const { return gap < Size() ? TCell{Row(gap), Col(gap)} : TCell{FRows, FCols}; }

private:
  std::span<const TMatch> FMatches;
  bool FTransposed;
  i64 FRows, FCols;
};

enum class TMove { None, Down, Right, Diagonal };

// A cell of the old path. Inside a gap the lowest path drops the row's lines first, then the
// column's; the rightmost path the other way round.
class TCursor {
public:
  TCursor(const TPath& path, i64 gap, i64 step) : FPath(&path), FGap(gap), FStep(step) {}

  // The path's first (entry) or last (exit) cell in a row.
  static TCursor InRow(const TPath& path, i64 row, bool last) {
    const i64 gap = path.FirstFrom(row);
    const TCell s = path.Start(gap), e = path.End(gap);
    const i64 down = e.Row - s.Row, right = e.Col - s.Col;
    i64 step;
    if (!path.Rightmost()) step = row < e.Row ? row - s.Row : (last ? down + right : down);
    else step = row == s.Row ? (last ? right : 0) : right + (row - s.Row);
    return TCursor(path, gap, step);
  }

  // The table's last cell, where every path ends.
  static TCursor AtEnd(const TPath& path) {
    TCursor end(path, path.Size(), 0);
    end.FStep = end.Length();
    return end;
  }

  TCell Cell() const {
    const TCell s = FPath->Start(FGap), e = FPath->End(FGap);
    if (!FPath->Rightmost()) {
      const i64 down = e.Row - s.Row;
      return FStep <= down ? TCell{s.Row + FStep, s.Col} : TCell{e.Row, s.Col + FStep - down};
    }
    const i64 right = e.Col - s.Col;
    return FStep <= right ? TCell{s.Row, s.Col + FStep} : TCell{s.Row + FStep - right, e.Col};
  }

  TMove Next() {
    if (FStep < Length()) return DownAt(FStep++) ? TMove::Down : TMove::Right;
    if (FGap == FPath->Size()) return TMove::None;
    ++FGap;
    FStep = 0;
    return TMove::Diagonal;
  }

  TMove Prev() {
    if (FStep > 0) return DownAt(--FStep) ? TMove::Down : TMove::Right;
    if (FGap == 0) return TMove::None;
    --FGap;
    FStep = Length();
    return TMove::Diagonal;
  }

private:
  i64 Length() const {
    const TCell s = FPath->Start(FGap), e = FPath->End(FGap);
    return (e.Row - s.Row) + (e.Col - s.Col);
  }
  bool DownAt(i64 step) const {
    const TCell s = FPath->Start(FGap), e = FPath->End(FGap);
    return FPath->Rightmost() ? step >= e.Col - s.Col : step < e.Row - s.Row;
  }

  const TPath* FPath;
  i64 FGap, FStep;
};

struct TContext {
  TPath Path;
  std::span<const std::int32_t> Cols;     // the other side's ids
  std::span<const std::int32_t> NewRows;  // the changed side's new ids
  const TKeyCounts& Counts;
  i64 Cost = 0;  // of the old alignment: lines outside its matches
};

i64 FloorDiv(i64 a, i64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
i64 CeilDiv(i64 a, i64 b) { return -FloorDiv(-a, b); }

// Every path through a cell on diagonal k = col − row costs at least |k| + |delta − k|, so a cell
// whose diagonal lies at or beyond these has a slack of at least the threshold.
struct TBand {
  i64 Lo, Hi;
};
TBand BandFor(const TContext& c, i64 threshold) {
  const i64 delta = c.Path.Cols() - c.Path.Rows();
  const i64 reach = c.Cost + 2 * threshold;
  return {std::min<i64>({0, delta, FloorDiv(delta - reach, 2)}), std::max<i64>({0, delta, CeilDiv(reach + delta, 2)})};
}

constexpr i64 kNone = std::numeric_limits<std::int32_t>::min() / 2;
constexpr i64 kMaxWalk = i64(1) << 23;

// Bounds for the cells of one row, from the old path walked out of its cell there (the splice):
// P(row, j) − P(splice) ≤ Dp and S(row, j) − S(splice) ≤ Ds, so the slack is at least −(Dp + Ds).
// Walking on, a match whose key occurs once on each side adds one to the slack of the cells beyond
// it, and any other line takes one off.
struct TRowScan {
  i64 Lo = 0;  // column of Dp[0], Ds[0], Matched[0]
  std::vector<i64> Dp, Ds;
  // Matches of the old path between the splice and its cell in the column: P and S there are
  // exact, and P (S) only grows upwards (downwards), which bounds P (S) in the row from below.
  std::vector<i64> Matched;
  i64 NeedLo = 0, NeedHi = 0;  // columns outside have at least the threshold's slack
  bool Complete = true;

  i64 UpperP(i64 col) const { return col >= Lo && col < Lo + i64(Dp.size()) ? Dp[col - Lo] : kNone; }
  i64 UpperS(i64 col) const { return col >= Lo && col < Lo + i64(Ds.size()) ? Ds[col - Lo] : kNone; }
  i64 MatchedTo(i64 col) const { return col >= Lo && col < Lo + i64(Matched.size()) ? Matched[col - Lo] : kNone; }
};

// exactP: the row is the first (P is 0 everywhere); exactS: the row is the end (S is 0).
TRowScan ScanRow(const TContext& c, i64 row, const TCursor& splice, i64 threshold, bool exactP, bool exactS) {
  const TBand band = BandFor(c, threshold);
  const i64 x0 = splice.Cell().Col;
  std::vector<std::array<i64, 3>> ahead{{0, 0, 0}}, behind;  // (Dp, Ds, matched) from x0 on, and from x0 − 1 down
  TRowScan scan;
  scan.NeedLo = scan.NeedHi = x0;
  const auto once = [&](i64 col) { return c.Counts.OnceEach(c.Cols[col]); };
  i64 matched = 0, rows = 0, cols = 0, walked = 0;  // rows, cols: those passed that may match across
  const auto record = [&](std::vector<std::array<i64, 3>>& into, i64 col, i64 dp, i64 ds) {
    if (exactP) dp = 0;
    if (exactS) ds = 0;
    into.push_back({dp, ds, matched});
    if (-(dp + ds) < threshold) (col > x0 ? scan.NeedHi : scan.NeedLo) = col;
  };
  for (TCursor at = splice; at.Cell().Col - row < band.Hi;) {
    const TCell from = at.Cell();
    const TMove move = at.Next();
    if (move == TMove::None) break;
    if (++walked > kMaxWalk) scan.Complete = false;
    if (!scan.Complete) break;
    if (move == TMove::Down) ++rows;
    if (move == TMove::Right) ++cols;
    if (move == TMove::Diagonal) {
      ++matched;
      if (!once(from.Col)) ++rows, ++cols;
    }
    if (move == TMove::Down) continue;
    const TCell to = at.Cell();  // the first cell of its column
    if (to.Row == row) record(ahead, to.Col, 0, 0);  // on the path, in the same row
    else record(ahead, to.Col, cols, rows - matched);
  }
  matched = rows = cols = walked = 0;
  for (TCursor at = splice; at.Cell().Col - row > band.Lo;) {
    const TMove move = at.Prev();
    if (move == TMove::None) break;
    if (++walked > kMaxWalk) scan.Complete = false;
    if (!scan.Complete) break;
    const TCell to = at.Cell();  // on a column change: the last cell of the new column
    if (move == TMove::Down) ++rows;
    if (move == TMove::Right) ++cols;
    if (move == TMove::Diagonal) {
      ++matched;
      if (!once(to.Col)) ++rows, ++cols;
    }
    if (move == TMove::Down) continue;
    if (to.Row == row) record(behind, to.Col, 0, 0);
    else record(behind, to.Col, rows - matched, cols);
  }
  scan.Lo = x0 - i64(behind.size());
  const auto keep = [&scan](const std::array<i64, 3>& bounds) {
    scan.Dp.push_back(bounds[0]);
    scan.Ds.push_back(bounds[1]);
    scan.Matched.push_back(bounds[2]);
  };
  std::for_each(behind.rbegin(), behind.rend(), keep);
  std::for_each(ahead.begin(), ahead.end(), keep);
  return scan;
}

// The matches of LeftmostLcs for two short stretches, their ids numbered afresh so that the work
// does not grow with the number of keys of the whole sides.
std::vector<TMatch> StretchLcs(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  std::vector<std::int32_t> keys(a.begin(), a.end());
  keys.insert(keys.end(), b.begin(), b.end());
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const auto local = [&](std::span<const std::int32_t> ids) {
    std::vector<std::int32_t> out(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
      out[i] = std::int32_t(std::lower_bound(keys.begin(), keys.end(), ids[i]) - keys.begin());
    return out;
  };
  return LeftmostLcs(local(a), local(b), std::int32_t(keys.size()));
}

// A window whose rows [Top, Bottom) of the new table hold the change; BottomOld is its last row in
// the old table. X0, Y0: the old path's cells in rows Top and BottomOld where the window is joined.
struct TWindow {
  i64 Top = 0, Bottom = 0, BottomOld = 0;
  i64 X0 = 0, Y0 = 0;
  bool OpenTop = false, OpenBottom = false;  // the window starts at the table's start, ends at its end
  i64 Between = 0;                           // the old path's matches from X0 to Y0
  std::vector<TMatch> Matches;  // of the window, in the table's own coordinates (row, column)
};

// Q, the lowest path of the new sub-table from X0 to Y0, with the changed side as rows.
std::vector<TMatch> WindowMatches(const TContext& c, const TWindow& w) {
  const auto rows = c.NewRows.subspan(w.Top, w.Bottom - w.Top);
  const auto cols = c.Cols.subspan(w.X0, w.Y0 - w.X0);
  const bool transposed = c.Path.Rightmost();
  std::vector<TMatch> matches = transposed ? StretchLcs(cols, rows) : StretchLcs(rows, cols);
  for (TMatch& m : matches) {
    if (transposed) std::swap(m.L, m.R);
    m = {std::int32_t(w.Top + m.L), std::int32_t(w.X0 + m.R)};
  }
  return matches;
}

// C enters the last row at Y0 (lowest path), or leaves row Top at X0 (rightmost path): otherwise
// C itself would lie on the lower side of its own joints. At the table's start and end every path
// passes the joint.
bool JoinsCleanly(const TContext& c, const TWindow& w) {
  if (c.Path.Rightmost() ? w.OpenTop : w.OpenBottom) return true;
  if (w.Matches.empty()) return w.X0 == w.Y0;
  return c.Path.Rightmost() ? w.Matches.front().R == w.X0 : w.Matches.back().R + 1 == w.Y0;
}

// Moves the best weights of paths to the cells [lo, lo + values.size()) of a row down over these
// rows. A path enters the window's columns only in row Top (a path from further left went
// through a cell of row Top left of lo).
void SweepDown(std::span<const std::int32_t> rows, std::span<const std::int32_t> cols, i64 lo, std::vector<i64>& values) {
  const i64 width = i64(values.size());
  for (const std::int32_t id : rows) {
    i64 diagonal = values[0];
    for (i64 k = 1; k < width; ++k) {
      const i64 above = values[k];
      values[k] = std::max({above, values[k - 1], diagonal + (cols[lo + k - 1] == id ? 1 : 0)});
      diagonal = above;
    }
  }
}

// Moves the best weights of paths from the cells of a row on up over these rows.
void SweepUp(std::span<const std::int32_t> rows, std::span<const std::int32_t> cols, i64 lo, std::vector<i64>& values) {
  const i64 width = i64(values.size());
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    i64 diagonal = values[width - 1];
    for (i64 k = width - 2; k >= 0; --k) {
      const i64 below = values[k];
      values[k] = std::max({below, values[k + 1], diagonal + (cols[lo + k] == *row ? 1 : 0)});
      diagonal = below;
    }
  }
}

// Every path through the window that passes row Top and the last row at columns in [lo, hi]: none
// weighs more than C, and those on the lower side of C weigh less. Weights count from P(X0) and
// S(Y0), so C weighs |Q|. Besides the scans' counts, the old path bounds the two rows: P + S is at
// most the old length in every cell, and less in cells on the lower side of the old path, while the
// old window gives S in row Top and P in the last row from below.
bool WindowHolds(const TContext& c, const TWindow& w, std::span<const std::int32_t> oldRows, const TRowScan& top,
                 const TRowScan& bottom, i64 lo, i64 hi) {
  const i64 width = hi - lo + 1;
  const bool rightmost = c.Path.Rightmost();
  const auto lowerAtTop = [&](i64 col) { return !w.OpenTop && (rightmost ? col > w.X0 : col < w.X0); };
  const auto lowerAtBottom = [&](i64 col) { return !w.OpenBottom && (rightmost ? col > w.Y0 : col < w.Y0); };
  // Lower bounds of P in row Top and of S in the last row, carried through the old window.
  std::vector<i64> fromTop(width, kNone), toBottom(width, kNone);
  for (i64 k = 0; k < width; ++k) {
    const i64 col = lo + k, before = top.MatchedTo(col), after = bottom.MatchedTo(col);
    if (col >= w.X0) fromTop[k] = 0;
    else if (before != kNone) fromTop[k] = -before;
    if (col <= w.Y0) toBottom[k] = 0;
    else if (after != kNone) toBottom[k] = -after;
  }
  SweepDown(oldRows, c.Cols, lo, fromTop);
  SweepUp(oldRows, c.Cols, lo, toBottom);
  const i64 between = w.Between;
  // Best weight of a path to each cell: from any start in row Top, and from a start there on the
  // lower side of X0.
  std::vector<i64> any(width), lower(width), below(width);
  i64 runAny = kNone, runLower = kNone;
  for (i64 k = 0; k < width; ++k) {
    i64 p = top.UpperP(lo + k);
    if (p != kNone && toBottom[k] != kNone) p = std::min(p, between - toBottom[k] - (lowerAtTop(lo + k) ? 1 : 0));
    runAny = std::max(runAny, p);
    if (lowerAtTop(lo + k)) runLower = std::max(runLower, p);
    any[k] = runAny;
    lower[k] = runLower;
    i64 s = bottom.UpperS(lo + k);
    if (s != kNone && fromTop[k] != kNone) s = std::min(s, between - fromTop[k] - (lowerAtBottom(lo + k) ? 1 : 0));
    below[k] = s;
  }
  const auto newRows = c.NewRows.subspan(w.Top, w.Bottom - w.Top);
  SweepDown(newRows, c.Cols, lo, any);
  SweepDown(newRows, c.Cols, lo, lower);
  const i64 weight = i64(w.Matches.size());
  for (i64 k = 0; k < width; ++k) {
    if (below[k] == kNone) continue;
    if (any[k] + below[k] > weight || (lowerAtBottom(lo + k) && any[k] + below[k] >= weight)) return false;
    if (lower[k] + below[k] >= weight) return false;
  }
  return true;
}

constexpr int kUniqueSearch = 64;  // matches looked at for a row with an exact bound

// Row at or above target that the old path enters (lowest) or leaves (rightmost) by a match of a key
// that occurs once on each side.
i64 TopRow(const TContext& c, i64 target) {
  if (target <= 0) return 0;
  const TPath& p = c.Path;
  const bool rightmost = p.Rightmost();
  i64 k = p.FirstFrom(rightmost ? target + 1 : target) - 1;
  for (int tried = 0; k >= 0 && tried < kUniqueSearch; --k, ++tried)
    if (c.Counts.OnceEach(c.Cols[p.Col(k)])) return rightmost ? p.Row(k) : p.Row(k) + 1;
  return target;
}

// The same at or below target, for the window's last row in the old table.
i64 BottomRow(const TContext& c, i64 target) {
  const TPath& p = c.Path;
  if (target >= p.Rows()) return p.Rows();
  const bool rightmost = p.Rightmost();
  i64 k = p.FirstFrom(rightmost ? target : target - 1);
  for (int tried = 0; k < p.Size() && tried < kUniqueSearch; ++k, ++tried)
    if (c.Counts.OnceEach(c.Cols[p.Col(k)])) return rightmost ? p.Row(k) : p.Row(k) + 1;
  return target;
}

constexpr i64 kMaxWindowCells = i64(1) << 25;

TMatchPatch FullPatch(std::span<const TMatch> oldMatches, const TSideEdit& change,
                      std::span<const std::int32_t> newLeft, std::span<const std::int32_t> newRight,
                      std::int32_t idCount) {
  TMatchPatch patch;
  patch.End = oldMatches.size();
  patch.Side = change.Side;
  patch.Matches = LeftmostLcs({newLeft.begin(), newLeft.end()}, {newRight.begin(), newRight.end()}, idCount);
  return patch;
}

}  // namespace

TKeyCounts::TKeyCounts(std::span<const std::int32_t> left, std::span<const std::int32_t> right, std::int32_t idCount) {
  const std::span<const std::int32_t> sides[2] = {left, right};
  for (int side = 0; side < 2; ++side) {
    FCounts[side].assign(std::size_t(idCount), 0);
    for (std::int32_t id : sides[side]) {
      std::uint8_t& n = FCounts[side][id];
      if (n < 255) ++n;
    }
  }
}

void TKeyCounts::Replace(int side, std::span<const std::int32_t> removed, std::span<const std::int32_t> added) {
  std::vector<std::uint8_t>& counts = FCounts[side];
  for (std::int32_t id : removed)
    if (counts[id] < 255) --counts[id];  // a count that reached 255 is no longer known
  for (std::int32_t id : added) {
    if (std::size_t(id) >= counts.size()) {
      FCounts[0].resize(std::size_t(id) + 1, 0);
      FCounts[1].resize(std::size_t(id) + 1, 0);
    }
    if (counts[id] < 255) ++counts[id];
  }
}

TMatchPatch RealignMatches(std::span<const TMatch> oldMatches, const TSideEdit& change,
                           std::span<const std::int32_t> removed, std::span<const std::int32_t> newLeft,
                           std::span<const std::int32_t> newRight, std::int32_t idCount, const TKeyCounts& counts) {
  const bool transposed = change.Side == 1;
  const auto newRows = transposed ? newRight : newLeft;
  const auto cols = transposed ? newLeft : newRight;
  const i64 oldRows = i64(newRows.size()) - change.Shift();
  TContext c{TPath(oldMatches, transposed, oldRows, i64(cols.size())), cols, newRows, counts,
             oldRows + i64(cols.size()) - 2 * i64(oldMatches.size())};
  // What the new lines can add to any path: one for each that may match a line of the other side.
  i64 gain = 0;
  for (i64 i = change.First; i < i64(change.First) + change.Added; ++i) gain += counts.Occurs(1 - change.Side, newRows[i]);
  std::vector<std::int32_t> oldWindow;
  for (i64 margin = 16; margin < 2 * (oldRows + change.Added + 16); margin *= 8) {
    TWindow w;
    w.Top = TopRow(c, change.First - margin);
    w.BottomOld = BottomRow(c, i64(change.First) + change.Removed + margin);
    if (w.Top == 0 && w.BottomOld == oldRows) break;
    w.Bottom = w.BottomOld + change.Shift();
    const bool rightmost = c.Path.Rightmost();
    w.OpenTop = w.Top == 0;
    w.OpenBottom = w.BottomOld == oldRows;
    const TCursor x0 = w.OpenTop ? TCursor(c.Path, 0, 0) : TCursor::InRow(c.Path, w.Top, rightmost);
    const TCursor y0 = w.OpenBottom ? TCursor::AtEnd(c.Path) : TCursor::InRow(c.Path, w.BottomOld, rightmost);
    w.X0 = x0.Cell().Col;
    w.Y0 = y0.Cell().Col;
    if ((w.Bottom - w.Top) * (w.Y0 - w.X0 + 1) > kMaxWindowCells) break;
    w.Matches = WindowMatches(c, w);
    if (!JoinsCleanly(c, w)) continue;
    const i64 kept = c.Path.FirstFrom(w.Top), resumed = c.Path.FirstFrom(w.BottomOld);
    w.Between = resumed - kept;
    const i64 threshold = gain - (i64(w.Matches.size()) - w.Between) + 1;
    const TRowScan top = ScanRow(c, w.Top, x0, threshold, w.Top == 0, false);
    const TRowScan bottom = ScanRow(c, w.BottomOld, y0, threshold, false, w.BottomOld == oldRows);
    if (!top.Complete || !bottom.Complete) break;
    const i64 lo = std::min({w.X0, top.NeedLo, bottom.NeedLo}), hi = std::max({w.Y0, top.NeedHi, bottom.NeedHi});
    if ((w.Bottom - w.Top) * (hi - lo + 1) > kMaxWindowCells) continue;
    oldWindow.assign(newRows.begin() + w.Top, newRows.begin() + change.First);
    oldWindow.insert(oldWindow.end(), removed.begin(), removed.end());
    oldWindow.insert(oldWindow.end(), newRows.begin() + change.First + change.Added, newRows.begin() + w.Bottom);
    if (!WindowHolds(c, w, oldWindow, top, bottom, lo, hi)) continue;
    TMatchPatch patch;
    patch.Begin = std::size_t(kept);
    patch.End = std::size_t(resumed);
    patch.Side = change.Side;
    patch.Shift = change.Shift();
    patch.Local = true;
    patch.Matches = std::move(w.Matches);
    if (transposed)
      for (TMatch& m : patch.Matches) std::swap(m.L, m.R);
    return patch;
  }
  return FullPatch(oldMatches, change, newLeft, newRight, idCount);
}

void ApplyMatchPatch(std::vector<TMatch>& matches, TMatchPatch patch) {
  const auto begin = std::ptrdiff_t(patch.Begin), end = std::ptrdiff_t(patch.End);
  const auto added = std::ptrdiff_t(patch.Matches.size());
  if (added > end - begin) matches.insert(matches.begin() + end, std::size_t(added - (end - begin)), TMatch{});
  else matches.erase(matches.begin() + begin + added, matches.begin() + end);
  std::copy(patch.Matches.begin(), patch.Matches.end(), matches.begin() + begin);
  if (patch.Shift == 0) return;
  for (auto it = matches.begin() + begin + added; it != matches.end(); ++it) (patch.Side == 0 ? it->L : it->R) += patch.Shift;
}
