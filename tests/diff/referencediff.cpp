/*
 * Computes a slow reference diff in three steps. Key normalizes each line according to the
 * options. Matches aligns the key lists with a divide-and-conquer recursion, in which LcsRow
 * scores the top half forwards and the bottom half backwards. Diff turns the matches into raw
 * rows, pairs the one-sided lines of each gap into changed rows with their change range, and then
 * applies the blank-line rule. Nothing is shared between calls.
 */
#include "diff/referencediff.h"

namespace reference {
namespace {

bool IsTabOrSpace(QChar c) { return c == QChar(0x09) || c == QChar(0x20); }

// A line counts as blank when every character is at most 0x20, so empty lines and lines holding
// only spaces, tabs or CR are blank.
bool IsBlank(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i].unicode() > 0x20) return false;
  return true;
}

// Two rows of n + 1 integers; for reverse the lines are taken from the end.
std::vector<int> LcsRow(const QStringList& a, int aFrom, int aTo, const QStringList& b, int bLo, int bHi,
                        bool reverse) {
  // Dynamic programming: after the loop, prev[k] is the LCS length of the a lines against the
  // first k lines of the b range, or the last k when reverse is set. For example, a={x,y} against
  // b={y,x} gives [0,1,1].
  const int n = bHi - bLo;
  std::vector<int> prev(n + 1, 0), cur(n + 1, 0);
  const int count = aTo - aFrom;
  for (int step = 0; step < count; ++step) {
    const int ai = reverse ? aTo - 1 - step : aFrom + step;
    cur[0] = 0;
    for (int k = 0; k < n; ++k) {
      const QString& bk = reverse ? b[bHi - 1 - k] : b[bLo + k];
      if (a[ai] == bk) cur[k + 1] = prev[k] + 1;
      else cur[k + 1] = std::max(cur[k], prev[k + 1]);
    }
    prev = cur;
  }
  return prev;
}

void Align(const QStringList& kl, const QStringList& kr, int aLo, int aHi, int bLo, int bHi,
           std::vector<TMatch>& out) {
  if (aHi == aLo || bHi == bLo) return;
  // A single left line matches the first equal right line in the range, or nothing.
  if (aHi - aLo == 1) {
    for (int b = bLo; b < bHi; ++b)
      if (kl[aLo] == kr[b]) {
        out.push_back({aLo, b});
        return;
      }
    return;
  }
  // f[k] scores the top half against the first k right lines, and g[n-k] scores the bottom half
  // against the rest.
  const int mid = aLo + (aHi - aLo) / 2;
  const int n = bHi - bLo;
  const std::vector<int> f = LcsRow(kl, aLo, mid, kr, bLo, bHi, false);
  const std::vector<int> g = LcsRow(kl, mid, aHi, kr, bLo, bHi, true);
  // The strict > keeps the smallest k among equal scores, which puts the split as far left in b as
  // possible.
  int bestK = 0, best = -1;
  for (int k = 0; k <= n; ++k)
    if (f[k] + g[n - k] > best) {
      best = f[k] + g[n - k];
      bestK = k;
    }
  const int split = bLo + bestK;
  // Recursing on the top before the bottom leaves out sorted by rising L and R.
  Align(kl, kr, aLo, mid, bLo, split, out);
  Align(kl, kr, mid, aHi, split, bHi, out);
}

TRangedRow Raw(int l, int r, TDiffKind kind) { return {{l, r, kind}, {}}; }

// Takes the longest common prefix p, then a common suffix s that cannot overlap the prefix. For
// example, "abcd" against "abXd" gives Start 2 and Len {1,1}, while "aa" against "aaa" gives Start
// 2 and Len {0,1}.
TChangeRange ChangeRange(const QString& x, const QString& y) {
  const int lx = int(x.size()), ly = int(y.size());
  int p = 0;
  while (p < lx && p < ly && x[p] == y[p]) ++p;
  int s = 0;
  while (s < lx - p && s < ly - p && x[lx - 1 - s] == y[ly - 1 - s]) ++s;
  TChangeRange range;
  range.Start = p;
  range.Len[0] = lx - p - s;
  range.Len[1] = ly - p - s;
  return range;
}

// Before each match it emits the skipped left-only rows, then the right-only rows, then the equal
// row; lines after the last match go at the end.
TRangedRows RawRows(const std::vector<TMatch>& matches, int nL, int nR) {
  TRangedRows raw;
  int i = 0, j = 0;
  for (const TMatch& m : matches) {
    for (; i < m.L; ++i) raw.append(Raw(i, -1, dkLeftOnly));
    for (; j < m.R; ++j) raw.append(Raw(-1, j, dkRightOnly));
    raw.append(Raw(m.L, m.R, dkEqual));
    i = m.L + 1;
    j = m.R + 1;
  }
  for (; i < nL; ++i) raw.append(Raw(i, -1, dkLeftOnly));
  for (; j < nR; ++j) raw.append(Raw(-1, j, dkRightOnly));
  return raw;
}

// The kth left-only line is paired with the kth right-only line as a changed row; any extra lines
// stay one-sided, with the left ones first.
void ConvertGap(const TRangedRows& raw, qsizetype from, qsizetype to, const QStringList& left,
                const QStringList& right, TRangedRows& result) {
  QList<int> ls, rs;
  for (qsizetype x = from; x < to; ++x) {
    if (raw[x].Item.Kind == dkLeftOnly) ls.append(raw[x].Item.LeftIndex);
    if (raw[x].Item.Kind == dkRightOnly) rs.append(raw[x].Item.RightIndex);
  }
  const qsizetype m = std::min(ls.size(), rs.size());
  for (qsizetype k = 0; k < m; ++k) {
    TRangedRow row = Raw(ls[k], rs[k], dkDifferent);
    row.Range = ChangeRange(left[ls[k]], right[rs[k]]);
    result.append(row);
  }
  for (qsizetype k = m; k < ls.size(); ++k) result.append(Raw(ls[k], -1, dkLeftOnly));
  for (qsizetype k = m; k < rs.size(); ++k) result.append(Raw(-1, rs[k], dkRightOnly));
}

}  // namespace

// Trimming comes first, then whitespace removal or collapsing each run to one space, then
// blank-to-empty, then lower-casing. With IgnoreWsAmount, "a \t b" becomes "a b".
QString Key(const QString& line, const TDiffOptions& options) {
  QString s = line;
  if (options.IgnoreLeadingWhiteSpace)
    while (!s.isEmpty() && IsTabOrSpace(s[0])) s.remove(0, 1);
  if (options.IgnoreTrailingWhiteSpace)
    while (!s.isEmpty() && IsTabOrSpace(s[s.size() - 1])) s.chop(1);
  if (options.IgnoreAllWhiteSpace) {
    QString t;
    for (QChar c : s)
      if (!IsTabOrSpace(c)) t += c;
    s = t;
  } else if (options.IgnoreWsAmount) {
    QString t;
    for (qsizetype i = 0; i < s.size();) {
      if (IsTabOrSpace(s[i])) {
        t += QChar(0x20);
        while (i < s.size() && IsTabOrSpace(s[i])) ++i;
      } else {
        t += s[i++];
      }
    }
    s = t;
  }
  // This runs after the whitespace steps, so every blank line gets the same empty key and blank
  // lines can match each other.
  if (options.IgnoreBlankLines && IsBlank(s)) s = QString();
  if (options.IgnoreCase)
    for (qsizetype i = 0; i < s.size(); ++i) s[i] = s[i].toLower();
  return s;
}

std::vector<TMatch> Matches(const QStringList& leftKeys, const QStringList& rightKeys) {
  std::vector<TMatch> out;
  Align(leftKeys, rightKeys, 0, int(leftKeys.size()), 0, int(rightKeys.size()), out);
  return out;
}

TRangedRows Diff(const QStringList& left, const QStringList& right, const TDiffOptions& options) {
  QStringList kl, kr;
  for (const QString& line : left) kl.append(Key(line, options));
  for (const QString& line : right) kr.append(Key(line, options));
  const TRangedRows raw = RawRows(Matches(kl, kr), int(left.size()), int(right.size()));
  TRangedRows result;
  // Equal rows are copied as they are; each maximal run of non-equal rows is handed to ConvertGap
  // as one gap.
  for (qsizetype x = 0; x < raw.size();) {
    if (raw[x].Item.Kind == dkEqual) {
      result.append(raw[x++]);
      continue;
    }
    qsizetype end = x;
    while (end < raw.size() && raw[end].Item.Kind != dkEqual) ++end;
    ConvertGap(raw, x, end, left, right, result);
    x = end;
  }
  // Applied after pairing, so any row with a blank line on either side becomes equal and drops its
  // range, including a blank line paired with "code".
  if (options.IgnoreBlankLines)
    for (TRangedRow& row : result) {
      const TDiffItem& item = row.Item;
      if ((item.LeftIndex >= 0 && IsBlank(left[item.LeftIndex])) ||
          (item.RightIndex >= 0 && IsBlank(right[item.RightIndex]))) {
        row.Item.Kind = dkEqual;
        row.Range = {};
      }
    }
  return result;
}

}  // namespace reference
