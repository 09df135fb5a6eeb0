#include "workspace/unifiedpatch.h"

#include "common/varnoqueerror.h"
#include "i18n/translations.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// One line of the patch's body: a context line (the left one), or a change that removes the
// left line and adds the right one (either may be missing).
struct TPatchItem {
  qint32 Left = -1;
  qint32 Right = -1;
  bool Change = false;
  qint64 OldLines() const { return Change ? (Left >= 0) : 1; }
  qint64 NewLines() const { return Change ? (Right >= 0) : 1; }
};

// A stretch of items written as one hunk: [Begin, End).
struct THunk {
  qsizetype Begin = 0;
  qsizetype End = 0;
};

// One side's lines as the bytes its file holds them in.
class TSideBytes {
public:
  explicit TSideBytes(const TPatchSide& side)
      : FSide(side),
        FPreamble(side.Encoder->GetPreamble()),
        FBreak(side.Encoder->Encode(LineBreakText(side.LineBreaks.Break))) {}

  qint32 Count() const { return qint32(FSide.Lines.size()); }
  // A file of a byte-order mark alone: the patch holds the mark as a line of its own without a
  // line break, the only way it can remove or add it.
  bool MarkOnly() const { return FSide.Lines.isEmpty() && !FPreamble.isEmpty(); }
  const QString& Text(qint32 index) const { return MarkOnly() ? FNoText : FSide.Lines[index]; }
  const TEncoding& Encoder() const { return *FSide.Encoder; }
  // Every line but the last ends with a line break; the last one as saving writes it.
  bool HasBreak(qint32 index) const {
    return !MarkOnly() && (index + 1 < Count() || WritesFinalBreak(FSide.Lines, FSide.LineBreaks));
  }
  QByteArray Preamble(qint32 index) const { return index == 0 ? FPreamble : QByteArray(); }
  const QByteArray& Break() const { return FBreak; }

  void Append(QByteArray& out, char mark, qint32 index) const {
    out += mark;
    out += Preamble(index);
    out += FSide.Encoder->Encode(Text(index));
    if (HasBreak(index)) out += FBreak;
    else out += "\n\\ No newline at end of file\n";
  }

private:
  const TPatchSide& FSide;
  QByteArray FPreamble;
  QByteArray FBreak;
  QString FNoText;
};

// Patch tools read lines up to an LF byte: UTF-16 text and lines ended by a lone CR cannot be
// told apart from the patch's own lines. And the patch writes each side's lines with the side's
// one kind of line break: a file that mixes kinds would not be matched, or not be made, byte for
// byte.
void CheckPatchable(const TPatchSide& side) {
  const bool utf16 = side.Encoder == &TEncoding::Unicode() || side.Encoder == &TEncoding::BigEndianUnicode();
  if (utf16 || side.LineBreaks.Break == lbCR)
    throw EVarnoqueError(Translate(QStringLiteral("A patch cannot hold UTF-16 text or lines that end in a lone CR.")));
  if (side.LineBreaks.Mixed)
    throw EVarnoqueError(Translate(QStringLiteral("A patch cannot hold a file whose lines end in different kinds of line breaks.")));
}

// The two encoders write any text as the same bytes.
bool SameTextBytes(const TEncoding& a, const TEncoding& b) {
  return &a == &b || (dynamic_cast<const TUTF8Encoding*>(&a) && dynamic_cast<const TUTF8Encoding*>(&b));
}

// An equal row whose two lines the files hold as different bytes: another line break, a
// byte-order mark on one side only, or another encoding of the same text. A difference in the
// texts themselves was ignored by an option and does not count.
bool WrittenDifferently(const TSideBytes& left, const TSideBytes& right, bool sameTextBytes, qint32 l, qint32 r) {
  if ((l == 0 || r == 0) && left.Preamble(l) != right.Preamble(r)) return true;
  if (left.HasBreak(l) != right.HasBreak(r) || (left.HasBreak(l) && left.Break() != right.Break())) return true;
  if (sameTextBytes || left.Text(l) != right.Text(r)) return false;
  return left.Encoder().Encode(left.Text(l)) != right.Encoder().Encode(right.Text(r));
}

void CheckAlignment(const TDiffItems& rows, qint32 leftCount, qint32 rightCount) {
  qint32 l = 0;
  qint32 r = 0;
  for (const TDiffItem& row : rows) {
    const bool inOrder = (row.LeftIndex >= 0 || row.RightIndex >= 0) &&
                         (row.LeftIndex < 0 || row.LeftIndex == l++) && (row.RightIndex < 0 || row.RightIndex == r++);
    if (!inOrder) throw std::invalid_argument("the rows do not align the two sides of the patch");
  }
  if (l != leftCount || r != rightCount) throw std::invalid_argument("the rows do not cover both sides of the patch");
}

// The patch's body, row by row. A right line that an option ignores (a blank line the blank-line
// rule made equal) is left out; a left one stays as context, except where context cannot say it:
// after the right side's last line when that has no line break, or as the left side's own last
// line without one. There it is removed.
std::vector<TPatchItem> PatchItems(const TSideBytes& left, const TSideBytes& right, const TDiffItems& rows) {
  std::vector<TPatchItem> items;
  items.reserve(rows.size() + 2);
  // A byte-order mark alone on a side is its first line; the same mark alone on both sides is
  // no change.
  if (left.MarkOnly() != right.MarkOnly() || left.Preamble(0) != right.Preamble(0)) {
    if (left.MarkOnly()) items.push_back({0, -1, true});
    if (right.MarkOnly()) items.push_back({-1, 0, true});
  }
  bool rightEnded = false;  // the right side's last line, without a line break, is written
  const bool sameTextBytes = SameTextBytes(left.Encoder(), right.Encoder());
  for (const TDiffItem& row : rows) {
    TPatchItem item{row.LeftIndex, row.RightIndex, row.Kind != dkEqual};
    if (!item.Change) {
      if (row.LeftIndex < 0) continue;
      item.Change = row.RightIndex < 0 ? rightEnded || !left.HasBreak(row.LeftIndex)
                                       : WrittenDifferently(left, right, sameTextBytes, row.LeftIndex, row.RightIndex);
      if (!item.Change) item.Right = -1;
    }
    if (item.Right >= 0 && !right.HasBreak(item.Right)) rightEnded = true;
    items.push_back(item);
  }
  return items;
}

// Changes closer than twice the context share a hunk, as GNU diff groups them.
std::vector<THunk> Hunks(const std::vector<TPatchItem>& items, qsizetype context) {
  std::vector<THunk> hunks;
  const qsizetype count = qsizetype(items.size());
  qsizetype lastChange = -1;
  for (qsizetype i = 0; i < count; ++i) {
    if (!items[i].Change) continue;
    const qsizetype end = std::min(count, i + context + 1);
    if (lastChange >= 0 && i - lastChange - 1 <= 2 * context) hunks.back().End = end;
    else hunks.push_back({std::max<qsizetype>(0, i - context), end});
    lastChange = i;
  }
  return hunks;
}

// "a,b" of a hunk header: the first line and the count; a range without lines names the line
// before it, and a count of one is left out.
QByteArray Range(qint64 linesBefore, qint64 count) {
  QByteArray range = QByteArray::number(count == 0 ? linesBefore : linesBefore + 1);
  if (count != 1) range += ',' + QByteArray::number(count);
  return range;
}

// A name with a control character, quote or backslash is quoted and escaped as C writes it, as
// GNU diff and git do; patch and git apply read both forms.
QByteArray QuotedName(const QByteArray& name) {
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return uchar(c) >= 0x20 && uchar(c) != 0x7F && c != '"' && c != '\\';
  });
  if (plain) return name;
  QByteArray quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\' + QByteArray(1, c);
    else if (c == '\t') quoted += "\\t";
    else if (c == '\n') quoted += "\\n";
    else if (uchar(c) < 0x20 || uchar(c) == 0x7F) quoted += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    else quoted += c;
  }
  return quoted + '"';
}

// The time as GNU diff writes it: local time, nine digits of fraction (the times known here are
// exact to the millisecond) and the offset from UTC.
QByteArray TimeText(const QDateTime& modified) {
  const QDateTime time = modified.isValid() ? modified.toLocalTime() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
  const int offset = time.offsetFromUtc() / 60;
  const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
  return (time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000000 ") + zone).toLatin1();
}

QByteArray HeaderLine(const char* mark, const TPatchSide& side) {
  return mark + (' ' + QuotedName(QFile::encodeName(side.Label))) + '\t' + TimeText(side.Modified) + '\n';
}

// The body of one hunk: context lines as they come; in a run of changes, the removed lines
// first, then the added ones.
void AppendHunkLines(QByteArray& out, const TSideBytes& left, const TSideBytes& right,
                     const std::vector<TPatchItem>& items, const THunk& hunk) {
  for (qsizetype i = hunk.Begin; i < hunk.End;) {
    if (!items[i].Change) {
      left.Append(out, ' ', items[i++].Left);
      continue;
    }
    qsizetype runEnd = i;
    while (runEnd < hunk.End && items[runEnd].Change) ++runEnd;
    for (qsizetype k = i; k < runEnd; ++k)
      if (items[k].Left >= 0) left.Append(out, '-', items[k].Left);
    for (qsizetype k = i; k < runEnd; ++k)
      if (items[k].Right >= 0) right.Append(out, '+', items[k].Right);
    i = runEnd;
  }
}

}  // namespace

TPatchSide PatchSide(const TTextComparison& comparison, TSide side, const QString& label, const QDateTime& modified) {
  return {comparison.Lines(side), &comparison.SaveEncoder(side), comparison.LineBreaks(side), label, modified};
}

QByteArray UnifiedPatch(const TPatchSide& left, const TPatchSide& right, const TDiffItems& rows, int context) {
  const TSideBytes leftBytes(left);
  const TSideBytes rightBytes(right);
  CheckAlignment(rows, leftBytes.Count(), rightBytes.Count());
  const std::vector<TPatchItem> items = PatchItems(leftBytes, rightBytes, rows);
  const std::vector<THunk> hunks = Hunks(items, std::max(context, 0));
  if (hunks.empty()) return {};
  CheckPatchable(left);
  CheckPatchable(right);

  QByteArray out = HeaderLine("---", left) + HeaderLine("+++", right);
  qint64 oldBefore = 0;
  qint64 newBefore = 0;
  qsizetype walked = 0;
  for (const THunk& hunk : hunks) {
    for (; walked < hunk.Begin; ++walked) {
      oldBefore += items[walked].OldLines();
      newBefore += items[walked].NewLines();
    }
    qint64 oldCount = 0;
    qint64 newCount = 0;
    for (; walked < hunk.End; ++walked) {
      oldCount += items[walked].OldLines();
      newCount += items[walked].NewLines();
    }
    out += "@@ -" + Range(oldBefore, oldCount) + " +" + Range(newBefore, newCount) + " @@\n";
    AppendHunkLines(out, leftBytes, rightBytes, items, hunk);
    oldBefore += oldCount;
    newBefore += newCount;
  }
  return out;
}
