// ComputeDiff on two small line lists built from the input, row for row and field for field
// against the literal reference alignment of the diff tests; the rows form a complete alignment;
// the common subsequence is the same under every division of the work; and the rows of the sides
// after a change, with the key numbering kept from before it, are the reference's too.
//
// Input: an options byte, a work-division byte, then the left text, a 00 byte, the right text.
//   options byte, bits 0-5  IgnoreCase … IgnoreBlankLines, in the record's order ('@' is none)
//   division byte, bits 0-2  which TAlignTuning the subsequence is also computed with
//   division byte, bit 7  the texts are UTF-16LE code units (parted by the unit 0000), so lines
//          may hold lone surrogates and any other code unit
//   division byte, bits 3-4  the line break the lines are joined with when held as UTF-8
//   division byte, bits 5-6  where the right lines are put into the left ones, for the numbering
//          of keys kept from one comparison to the next
// Lines are parted by LF only, so a CR stays inside its line.

#include "diff/diffchecks.h"
#include "diff/diffrows.h"
#include "diff/leftmostlcs.h"
#include "diff/linekeys.h"
#include "diff/referencediff.h"
#include "support/fuzzcheck.h"

#include <QtEndian>

#include <sstream>

namespace {

// The reference is quadratic; longer lists are cut to this.
constexpr qsizetype MaxLines = 160;

TAlignTuning Tuned(std::int64_t walkMaxCost, std::int32_t stripWords, int parallelDepth, bool discard) {
  TAlignTuning t;
  t.WalkMaxCost = walkMaxCost;
  t.StripWords = stripWords;
  t.ParallelDepth = parallelDepth;
  t.ParallelMinCells = 0;
  t.DiscardUnmatched = discard;
  return t;
}

// Short sides walked whole first (the walk giving up when it runs long), the walk alone, the
// bit-parallel split alone with narrow strips, small walks under a guessed band that is too
// narrow, and threads at every level.
TAlignTuning WalkedWhole() {
  TAlignTuning t;
  t.LinearWalkLinesPerCost = 1;
  return t;
}

const TAlignTuning Tunings[8] = {
    WalkedWhole(),           Tuned(1 << 20, 8, 0, false), Tuned(-1, 1, 0, false), Tuned(-1, 2, 0, true),
    Tuned(2, 1, 0, false),   Tuned(0, 1, 0, true),        Tuned(10, 1, 2, true),  Tuned(-1, 3, 2, false),
};

QStringList Lines(const QString& text) {
  if (text.isEmpty()) return {};
  QStringList lines = text.split(u'\n');
  if (lines.size() > MaxLines) lines.resize(MaxLines);
  return lines;
}

std::string Shown(const QStringList& lines) {
  std::ostringstream out;
  for (const QString& line : lines) out << "\n  [" << fuzzcheck::Units(line).toStdString() << "]";
  return out.str();
}

// Rows, with or without their change ranges.
template <class Row>
std::string Shown(const QList<Row>& rows) {
  std::ostringstream out;
  for (const Row& row : rows) {
    out << "\n  ";
    PrintTo(row, &out);
  }
  return out.str();
}

void CheckRows(const QStringList& left, const QStringList& right, const TDiffOptions& options) {
  const TDiffItems rows = ComputeDiff(left, right, options);
  const TRangedRows actual = diffchecks::WithRanges(rows, left, right);
  const TRangedRows expected = reference::Diff(left, right, options);
  const std::string context = "options " + diffchecks::OptionsName(options) + "\nleft:" + Shown(left) +
                              "\nright:" + Shown(right);
  FUZZ_CHECK_MSG(actual == expected, QString::fromStdString(context + "\nrows:" + Shown(actual) +
                                                            "\nexpected:" + Shown(expected)));
  const testing::AssertionResult complete = diffchecks::IsCompleteAlignment(rows, left, right, options);
  FUZZ_CHECK_MSG(bool(complete), QString::fromStdString(context + "\n" + complete.message()));
}

void CheckMatches(const QStringList& left, const QStringList& right, const TDiffOptions& options,
                  const TAlignTuning& tuning) {
  QStringList leftKeys, rightKeys;
  for (const QString& line : left) leftKeys.append(reference::Key(line, options));
  for (const QString& line : right) rightKeys.append(reference::Key(line, options));
  const TLineIds ids = InternKeys(left, right, options);
  const std::vector<TMatch> actual = LeftmostLcs(ids.Left, ids.Right, ids.DistinctCount, tuning);
  FUZZ_CHECK_MSG(actual == reference::Matches(leftKeys, rightKeys),
                 QString::fromStdString("options " + diffchecks::OptionsName(options) + "\nleft:" + Shown(left) +
                                        "\nright:" + Shown(right)));
}

// The same lines held as UTF-8, joined by the break that bits 3-4 of the division byte pick, give
// the rows of their UTF-16 form. A CR would break a line there and a lone surrogate has no UTF-8
// form, so both become U+FFFD first, in the lines the reference gets too.
void CheckUtf8Rows(QStringList lines, QStringList rightLines, const TDiffOptions& options, uchar division) {
  static const char* const kBreaks[] = {"\n", "\r\n", "\r", "\n"};
  const char* const lineBreak = kBreaks[(division >> 3) & 3];
  const auto asUtf8 = [&](QStringList& side) {
    QByteArray text;
    for (QString& line : side) {
      for (qsizetype i = 0; i < line.size(); ++i) {
        const bool pair = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
        if (pair) ++i;
        else if (line[i].isSurrogate() || line[i] == u'\r') line[i] = QChar::ReplacementCharacter;
      }
      text += line.toUtf8() + lineBreak;
    }
    return TUtf8Lines(text);
  };
  const TUtf8Lines left = asUtf8(lines), right = asUtf8(rightLines);
  TDiffItems actual;
  ForEachRow(ComputeMatches(left, right, options), left, right, options, [&](const TDiffItem& row) { actual.append(row); });
  FUZZ_CHECK_MSG(diffchecks::WithRanges(actual, left, right) == reference::Diff(lines, rightLines, options),
                 QString::fromStdString("UTF-8 sides, options " + diffchecks::OptionsName(options) + "\nleft:" +
                                        Shown(lines) + "\nright:" + Shown(rightLines) + "\nrows:" + Shown(actual)));
}

// The rows of sides changed after a comparison, their keys numbered from the numbering of the sides
// before: the left side takes the right lines at a quarter of its length that bits 5-6 pick (its
// other lines stay the same strings), then the two sides are swapped.
void CheckKeptNumbering(const QStringList& left, const QStringList& right, const TDiffOptions& options,
                        uchar division) {
  TKeyNumbering numbering;
  numbering.Number(left, right, options);
  QStringList changed = left;
  const qsizetype at = left.size() * ((division >> 5) & 3) / 4;
  for (qsizetype k = 0; k < right.size(); ++k) changed.insert(at + k, right[k]);
  for (const auto& [l, r] : {std::pair{changed, right}, std::pair{right, changed}}) {
    const TDiffItems actual = ComputeDiffWithKeys(l, r, options, numbering);
    FUZZ_CHECK_MSG(diffchecks::WithRanges(actual, l, r) == reference::Diff(l, r, options),
                   QString::fromStdString("kept numbering, options " + diffchecks::OptionsName(options) + "\nleft:" +
                                          Shown(l) + "\nright:" + Shown(r) + "\nrows:" + Shown(actual)));
  }
}

QString DecodeText(QByteArrayView bytes, bool utf16) {
  if (!utf16) return QString::fromUtf8(bytes);
  QString text(bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const TDiffOptions options = diffchecks::OptionsFromBits(data[0] & 0x3F);
  const TAlignTuning& tuning = Tunings[data[1] & 7];
  const QString text = DecodeText(QByteArrayView(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2),
                                  data[1] & 0x80);
  const qsizetype split = text.indexOf(QChar(u'\0'));
  const QStringList left = Lines(split < 0 ? text : text.first(split));
  const QStringList right = Lines(split < 0 ? QString() : text.sliced(split + 1));
  CheckRows(left, right, options);
  CheckMatches(left, right, options, tuning);
  CheckUtf8Rows(left, right, options, data[1]);
  CheckKeptNumbering(left, right, options, data[1]);
  return 0;
}
