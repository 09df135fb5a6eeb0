#include "diff/diffrows.h"

namespace {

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

template <class View>
void SetChangeRange(View x, View y, TDiffItem& item) {
  const qsizetype lx = x.size(), ly = y.size();
  qsizetype p = 0;
  while (p < lx && p < ly && x[p] == y[p]) ++p;
  qsizetype s = 0;
  while (s < lx - p && s < ly - p && x[lx - 1 - s] == y[ly - 1 - s]) ++s;
  item.LeftChangeStart = static_cast<qint32>(p);
  item.RightChangeStart = static_cast<qint32>(p);
  item.LeftChangeLen = static_cast<qint32>(lx - p - s);
  item.RightChangeLen = static_cast<qint32>(ly - p - s);
}

bool IsAscii(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

}  // namespace

void ComputeChangeRange(QStringView x, QStringView y, TDiffItem& item) { SetChangeRange(x, y, item); }

void ComputeChangeRange(QByteArrayView x, QByteArrayView y, TDiffItem& item) {
  // A 7-bit byte is one UTF-16 code unit; other lines are measured in their UTF-16 form.
  if (IsAscii(x) && IsAscii(y)) return SetChangeRange(x, y, item);
  ComputeChangeRange(Utf16Of(x), Utf16Of(y), item);
}

TDiffItems BuildRows(const std::vector<TMatch>& matches, const QStringList& left, const QStringList& right,
                     const TDiffOptions& options) {
  TDiffItems rows;
  rows.reserve(RowCount(matches, static_cast<qint32>(left.size()), static_cast<qint32>(right.size())));
  ForEachRow(matches, left, right, options, [&rows](const TDiffItem& row) { rows.append(row); });
  return rows;
}
