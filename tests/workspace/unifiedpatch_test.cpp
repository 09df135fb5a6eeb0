// The unified patch writer on small sides: hunk grouping and headers, line breaks, final line
// breaks, byte-order marks and encodings, and what the ignore options leave as context. That
// GNU patch and git apply accept the result is checked on real files in tests/app.

#include "workspace/unifiedpatch.h"

#include "common/varnoqueerror.h"
#include "itemnotation.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace {

// Builds a line-break style from a break kind and whether the last line ends with one; the final
// break defaults to on, as for a side of whole lines.
TLineBreakStyle Style(TLineBreak lineBreak, bool finalBreak = true) { return {lineBreak, finalBreak}; }

// Kept at namespace scope because a patch side holds only the address of its encoder, so the
// object must outlive every TPatchSide built from it, the parameter lists included.
TUTF8NoBOMEncoding Utf8NoBom;

// Stores the encoder's address rather than a copy, so the encoder passed in must outlive the side;
// every side gets the same label and no modification time, with ANSI when no encoder is given.
TPatchSide Side(const QStringList& lines, TLineBreakStyle style = {}, const TEncoding& encoder = TEncoding::ANSI()) {
  return {lines, &encoder, style, QStringLiteral("side"), {}};
}

// The rows come from ComputeDiff on the same lines with the same options, so they align the two
// sides; tests that need misaligned rows call UnifiedPatch directly.
QByteArray Patch(const TPatchSide& left, const TPatchSide& right, int context, TDiffOptions options = {}) {
  return UnifiedPatch(left, right, ComputeDiff(left.Lines, right.Lines, options), context);
}

// The patch without its two header lines.
QByteArray Body(const QByteArray& patch) {
  // With no line feed the inner search gives -1, so the outer search starts at 0 and also fails; a
  // patch without two header lines, an empty one included, therefore comes back whole.
  const qsizetype second = patch.indexOf('\n', patch.indexOf('\n') + 1);
  return second < 0 ? patch : patch.mid(second + 1);
}

// Turns each character into a one-letter line, so "abc" gives the lines a, b and c, and one
// changed letter is one changed line.
QStringList Letters(const char* letters) {
  QStringList lines;
  for (const char* c = letters; *c; ++c) lines.append(QString(QLatin1Char(*c)));
  return lines;
}

struct TPatchCase {
  const char* Name;
  TPatchSide Left;
  TPatchSide Right;
  int Context;
  TDiffOptions Options;
  QByteArray Expected;
};

void PrintTo(const TPatchCase& c, std::ostream* out) { *out << c.Name; }

class UnifiedPatchBodyTest : public ::testing::TestWithParam<TPatchCase> {};

TEST_P(UnifiedPatchBodyTest, WritesTheHunks) {
  const TPatchCase& c = GetParam();
  EXPECT_EQ(Body(Patch(c.Left, c.Right, c.Context, c.Options)).toStdString(), c.Expected.toStdString());
}

// A list holding one empty line, used to put a blank line between letters.
const QStringList Blank{QString()};

// Hunks split when more than twice the context lies between two changes. With context 1, abcdefgh
// against aBcdefGh has c, d, e and f between b and g, four lines, so two hunks; abcdef against
// aBcdEf has only c and d, so one hunk of six lines. A count of one is left out of a header, and
// an insertion with no context gives the line before it as the left start, as in -2,0 +3.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnifiedPatchBodyTest,
    ::testing::Values(
        TPatchCase{"ChangesMoreThanTwiceTheContextApartMakeTwoHunks", Side(Letters("abcdefgh")),
                   Side(Letters("aBcdefGh")), 1, {},
                   "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n@@ -6,3 +6,3 @@\n f\n-g\n+G\n h\n"},
        TPatchCase{"ChangesTwiceTheContextApartShareAHunk", Side(Letters("abcdef")), Side(Letters("aBcdEf")), 1, {},
                   "@@ -1,6 +1,6 @@\n a\n-b\n+B\n c\n d\n-e\n+E\n f\n"},
        TPatchCase{"ARunOfChangesRemovesBeforeItAdds", Side(Letters("abcd")), Side(Letters("aXYd")), 0, {},
                   "@@ -2,2 +2,2 @@\n-b\n-c\n+X\n+Y\n"},
        TPatchCase{"AnInsertionWithoutContextNamesTheLineBefore", Side(Letters("abc")), Side(Letters("abXc")), 0, {},
                   "@@ -2,0 +3 @@\n+X\n"},
        TPatchCase{"AnEmptyLeftSide", Side({}), Side(Letters("xy")), 3, {}, "@@ -0,0 +1,2 @@\n+x\n+y\n"},
        TPatchCase{"AnEmptyRightSide", Side(Letters("xy")), Side({}), 3, {}, "@@ -1,2 +0,0 @@\n-x\n-y\n"},
        TPatchCase{"CrLfLinesKeepTheirBreaks", Side(Letters("abc"), Style(lbCRLF)), Side(Letters("aXc"), Style(lbCRLF)),
                   1, {}, "@@ -1,3 +1,3 @@\n a\r\n-b\r\n+X\r\n c\r\n"},
        TPatchCase{"LinesThatDifferOnlyInTheirBreaksAreChanges", Side(Letters("ab")), Side(Letters("ab"), Style(lbCRLF)),
                   3, {}, "@@ -1,2 +1,2 @@\n-a\n-b\n+a\r\n+b\r\n"},
        TPatchCase{"AFinalLineBreakAddedAlone", Side(Letters("ab"), Style(lbLF, false)), Side(Letters("ab")), 3, {},
                   "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        TPatchCase{"ALastLineWithoutBreakOnBothSidesAsContext", Side(Letters("abc"), Style(lbLF, false)),
                   Side(Letters("aXc"), Style(lbLF, false)), 1, {},
                   "@@ -1,3 +1,3 @@\n a\n-b\n+X\n c\n\\ No newline at end of file\n"},
        TPatchCase{"ALastLineWithoutBreakChanged", Side(Letters("ab"), Style(lbCRLF, false)),
                   Side(Letters("aX"), Style(lbCRLF, false)), 0, {},
                   "@@ -2 +2 @@\n-b\n\\ No newline at end of file\n+X\n\\ No newline at end of file\n"},
        TPatchCase{"ADifferenceAnOptionIgnoresStaysContextWithTheLeftText", Side(Letters("Ab")), Side(Letters("ac")), 3,
                   TDiffOptions{.IgnoreCase = true}, "@@ -1,2 +1,2 @@\n A\n-b\n+c\n"},
        // Left a, blank, b against right a, b, blank, c: the left blank line stays as context,
        // the right one is not carried over, and the counts are those of the patch's own lines.
        TPatchCase{"BlankLinesTheBlankLineRuleIgnores", Side(Letters("a") + Blank + Letters("b")),
                   Side(Letters("ab") + Blank + Letters("c")), 3, TDiffOptions{.IgnoreBlankLines = true},
                   "@@ -1,3 +1,4 @@\n a\n \n b\n+c\n"},
        TPatchCase{"TheFirstLineCarriesTheByteOrderMark",
                   Side({QStringLiteral("\u00e9"), QStringLiteral("b")}, {}, TEncoding::UTF8()),
                   Side({QStringLiteral("\u00e9"), QStringLiteral("c")}, {}, TEncoding::UTF8()), 1, {},
                   "@@ -1,2 +1,2 @@\n \xEF\xBB\xBF\xC3\xA9\n-b\n+c\n"},
        TPatchCase{"AByteOrderMarkOnOneSideOnly", Side(Letters("ab"), {}, TEncoding::UTF8()),
                   Side(Letters("ab"), {}, Utf8NoBom), 0, {}, "@@ -1 +1 @@\n-\xEF\xBB\xBF" "a\n+a\n"},
        TPatchCase{"AByteOrderMarkAloneIsALineWithoutABreak", Side({}, {}, TEncoding::UTF8()), Side(Letters("x")), 3,
                   {}, "@@ -1 +1 @@\n-\xEF\xBB\xBF\n\\ No newline at end of file\n+x\n"},
        TPatchCase{"AByteOrderMarkAloneOnTheRight", Side(Letters("x")), Side({}, {}, TEncoding::UTF8()), 3, {},
                   "@@ -1 +1 @@\n-x\n+\xEF\xBB\xBF\n\\ No newline at end of file\n"},
        TPatchCase{"EachSideInItsOwnEncoding", Side({QStringLiteral("\u00e9"), QStringLiteral("a")}),
                   Side({QStringLiteral("\u00e9"), QStringLiteral("a")}, {}, Utf8NoBom), 1, {},
                   "@@ -1,2 +1,2 @@\n-\xE9\n+\xC3\xA9\n a\n"}),
    [](const ::testing::TestParamInfo<TPatchCase>& info) { return std::string(info.param.Name); });

// Identical UTF-16 sides give an empty result, though UTF-16 sides that differ are refused below:
// nothing is refused while there is no change to write.
TEST(UnifiedPatchTest, IdenticalSidesGiveNoPatchWhateverTheirEncoding) {
  EXPECT_TRUE(Patch(Side(Letters("ab")), Side(Letters("ab")), 3).isEmpty());
  EXPECT_TRUE(Patch(Side({}, {}, TEncoding::UTF8()), Side({}, {}, TEncoding::UTF8()), 3).isEmpty());
  EXPECT_TRUE(Patch(Side(Letters("ab"), {}, TEncoding::Unicode()), Side(Letters("ab"), {}, TEncoding::Unicode()), 3)
                  .isEmpty());
}

// UTF-16 in either byte order, CR-only breaks and mixed breaks are each refused with
// EVarnoqueError, whether the side is on the left or the right.
TEST(UnifiedPatchTest, RefusesSidesThatNoLineBasedToolReads) {
  for (const TPatchSide& unreadable : {Side(Letters("ab"), {}, TEncoding::Unicode()),
                                       Side(Letters("ab"), {}, TEncoding::BigEndianUnicode()),
                                       Side(Letters("ab"), Style(lbCR)),
                                       Side(Letters("ab"), TLineBreakStyle{lbLF, true, /*Mixed=*/true})}) {
    EXPECT_THROW(Patch(unreadable, Side(Letters("aX")), 3), EVarnoqueError);
    EXPECT_THROW(Patch(Side(Letters("aX")), unreadable, 3), EVarnoqueError);
  }
}

TEST(UnifiedPatchTest, RefusesRowsThatDoNotAlignTheSides) {
  using notation::Row;
  const TPatchSide left = Side(Letters("ab"));
  const TPatchSide right = Side(Letters("aX"));
  // Rows of an earlier state of the sides, as while a recomputation is still running.
  EXPECT_THROW(UnifiedPatch(left, right, {Row(0, 0, 'E'), Row(1, 1, 'D'), Row(2, -1, 'L')}), std::invalid_argument);
  EXPECT_THROW(UnifiedPatch(left, right, {Row(0, 0, 'E')}), std::invalid_argument);
  EXPECT_THROW(UnifiedPatch(left, right, {Row(1, 1, 'D'), Row(0, 0, 'E')}), std::invalid_argument);
}

// A label with only spaces is written bare, while one with a tab or quotes is quoted with
// backslash escapes. The time carries nine fraction digits and a four-digit offset whose value
// depends on the local zone, so the pattern accepts any offset.
TEST(UnifiedPatchTest, HeadersNameThePathsAndTimes) {
  TPatchSide left = Side(Letters("a"));
  TPatchSide right = Side(Letters("b"));
  left.Label = QStringLiteral("a/some file.txt");
  left.Modified = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
  right.Label = QStringLiteral("b/tab\there \"quoted\"");
  const QList<QByteArray> lines = Patch(left, right, 3).split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^--- a/some file\\.txt\t2024-05-06 07:08:09\\.123000000 [+-]\\d{4}$"))
                  .match(QString::fromLatin1(lines[0]))
                  .hasMatch())
      << lines[0].toStdString();
  // An unknown time is the epoch, as for a missing file.
  EXPECT_EQ(lines[1], QByteArray("+++ \"b/tab\\there \\\"quoted\\\"\"\t1970-01-01 00:00:00.000000000 +0000"));
}

// The left file is UTF-8 without a mark and with CRLF breaks; the right has a byte-order mark, LF
// breaks and no final break. Since breaks count as differences, even the line "same" is removed
// and added, and the mark rides on the first right line.
TEST(UnifiedPatchTest, AWorkspaceSideIsWrittenAsItsFileHoldsIt) {
  QTemporaryDir dir;
  const QByteArray leftBytes = "\xC3\xA9t\xC3\xA9\r\nsame\r\n";
  const QByteArray rightBytes = "\xEF\xBB\xBFhiver\nsame";
  for (const auto& [name, bytes] : {std::pair{"l.txt", leftBytes}, std::pair{"r.txt", rightBytes}}) {
    QFile file(dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  TTextComparison workspace;
  workspace.CompareTextFiles(dir.filePath(QStringLiteral("l.txt")), dir.filePath(QStringLiteral("r.txt")));
  // PatchSide takes each side's lines, encoder and break style from the comparison, so the
  // expected bytes are those the files hold.
  const QByteArray patch = UnifiedPatch(PatchSide(workspace, sdLeft, QStringLiteral("l"), {}),
                                        PatchSide(workspace, sdRight, QStringLiteral("r"), {}), workspace.DiffItems());
  EXPECT_EQ(Body(patch).toStdString(),
            "@@ -1,2 +1,2 @@\n-\xC3\xA9t\xC3\xA9\r\n-same\r\n+\xEF\xBB\xBFhiver\n+same\n\\ No newline at end of file\n");
}

}  // namespace
