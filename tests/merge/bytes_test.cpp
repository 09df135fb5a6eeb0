// The merged file's bytes: LOCAL's encoding and byte-order mark, each line's own bytes and line
// break, lines of other encodings converted, bytes that do not decode kept as they are.

#include "mergefixture.h"

#include "common/varnoqueerror.h"

#include <gtest/gtest.h>

namespace {

QByteArray Utf16(const char16_t* text, bool bigEndian = false) {
  QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
  for (const char16_t* p = text; *p; ++p) {
    const char high = char(*p >> 8), low = char(*p & 0xFF);
    bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
  }
  return bytes;
}

struct TBytesCase {
  const char* Name;
  QByteArray Base, Local, Remote;
  QByteArray Expected;
  bool EncodingConflict = false;  // both sides changed the encoding or byte-order mark, differently
};

void PrintTo(const TBytesCase& c, std::ostream* out) { *out << c.Name; }

class MergedBytesTest : public ::testing::TestWithParam<TBytesCase> {};

TEST_P(MergedBytesTest, KeepLocalsEncodingAndEachLinesOwnBytes) {
  const TBytesCase& c = GetParam();
  const QByteArray merged = TMergeDocument(Texts(c.Local, c.Base, c.Remote), TDiffOptions{}).MergedBytes(Markers());
  EXPECT_EQ(merged, c.Expected) << Shown(merged);
  const TMergeDocument document(Texts(c.Local, c.Base, c.Remote), TDiffOptions{});
  EXPECT_EQ(document.Encoding().Conflict, c.EncodingConflict);
  EXPECT_EQ(document.EncodingConflictText().isEmpty(), !c.EncodingConflict);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, MergedBytesTest,
    ::testing::Values(
        TBytesCase{"LocalsByteOrderMarkIsKept", "a\nb\n", "\xEF\xBB\xBF" "a\nb\n", "a\nB\n", "\xEF\xBB\xBF" "a\nB\n"},
        // A byte-order mark or an encoding that one side changed is that side's change.
        TBytesCase{"ByteOrderMarkRemoteAddedIsTaken", "a\nb\n", "a\nb\n", "\xEF\xBB\xBF" "a\nB\n", "\xEF\xBB\xBF" "a\nB\n"},
        TBytesCase{"ByteOrderMarkRemoteRemovedIsTaken", "\xEF\xBB\xBF" "a\nb\n", "\xEF\xBB\xBF" "a\nb\n", "a\nb\n",
                   "a\nb\n"},
        TBytesCase{"ByteOrderMarkLocalRemovedIsKept", "\xEF\xBB\xBF" "a\nb\n", "a\nb\n", "\xEF\xBB\xBF" "a\nB\n",
                   "a\nB\n"},
        TBytesCase{"ByteOrderMarkAddedOnBothSidesIsTakenOnce", "a\nb\nc\n", "\xEF\xBB\xBF" "A\nb\nc\n",
                   "\xEF\xBB\xBF" "a\nb\nC\n", "\xEF\xBB\xBF" "A\nb\nC\n"},
        TBytesCase{"EncodingRemoteChangedIsTaken", "a\nb\n", "a\nB\n", Utf16(u"a\nb\n"), Utf16(u"a\nB\n")},
        TBytesCase{"EncodingRemoteChangedBackToUtf8IsTaken", Utf16(u"a\nb\n"), Utf16(u"a\nB\n"), "\xEF\xBB\xBF" "a\nb\n",
                   "\xEF\xBB\xBF" "a\nB\n"},
        TBytesCase{"EncodingChangedDifferentlyIsAConflictThatKeepsLocals", "a\nb\n", "\xEF\xBB\xBF" "a\nb\n",
                   Utf16(u"a\nb\n", true), "\xEF\xBB\xBF" "a\nb\n", true},
        TBytesCase{"ByteOrderMarkAddedAndEncodingChangedIsAConflict", "caf\xE9\n", "\xEF\xBB\xBF" "caf\xC3\xA9\n",
                   "caf\xC3\xA9\n", "\xEF\xBB\xBF" "caf\xC3\xA9\n", true},
        TBytesCase{"LinesOfUtf8AreWrittenInLocalsUtf16", "a\r\nb\r\n", Utf16(u"a\r\nb\r\n"), "a\r\n\xC3\xA9\n",
                   Utf16(u"a\r\n\u00E9\n")},
        TBytesCase{"AByteOrderMarkInsideATextIsACharacterOfIt", "a\n", Utf16(u"a\n"), "a\n\xEF\xBB\xBF" "b\n",
                   Utf16(u"a\n\uFEFFb\n")},
        TBytesCase{"Utf16OfTheOtherByteOrderIsTurnedAround", Utf16(u"a\nb\n", true), Utf16(u"a\nb\n"),
                   Utf16(u"a\n\u20AC\n", true), Utf16(u"a\n\u20AC\n")},
        TBytesCase{"ARemoteLineKeepsItsLfInACrLfFile", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n", "a\r\nB\nc\r\n",
                   "a\r\nB\nc\r\n"},
        // C0 80 and ED A0 80 pass the UTF-8 detection but no decoder.
        TBytesCase{"BytesThatDoNotDecodeSurvive", "x\n\xC0\x80y\nz\xED\xA0\x80\n", "X\n\xC0\x80y\nz\xED\xA0\x80\n",
                   "x\n\xC0\x80y\nZ\xED\xA0\x80\n", "X\n\xC0\x80y\nZ\xED\xA0\x80\n"},
        TBytesCase{"BytesThatDoNotDecodeSurviveBehindAByteOrderMark", "\xEF\xBB\xBF" "a\n\xFF\n",
                   "\xEF\xBB\xBF" "A\n\xFF\n", "\xEF\xBB\xBF" "a\n\xFF\nb\n", "\xEF\xBB\xBF" "A\n\xFF\nb\n"},
        TBytesCase{"ASevenBitLocalTakesRemotesUtf8", "a\nb\n", "a\nb\n", "a\ncaf\xC3\xA9\n", "a\ncaf\xC3\xA9\n"},
        TBytesCase{"Utf8LinesAreWrittenInLocalsCodePage", "a\n", "caf\xE9\na\n", "a\n\xE2\x82\xAC 5\n", "caf\xE9\na\n\x80 5\n"},
        TBytesCase{"Utf8ThatDoesNotDecodeGoesIntoTheCodePageAsItStands", "a\n", "caf\xE9\na\n", "a\nq\xC0\x80\n",
                   "caf\xE9\na\nq\xC0\x80\n"},
        TBytesCase{"TheCodePageLinesOfRemoteBecomeUtf8", "a\n", "\xC3\xA9t\xC3\xA9\na\n", "a\nd\xE9j\xE0\n",
                   "\xC3\xA9t\xC3\xA9\na\nd\xC3\xA9j\xC3\xA0\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MergedBytesTest, ALineTheMergedEncodingCannotHoldIsReportedNotReplaced) {
  // LOCAL is Windows-1252, which has no Greek letters.
  const TMergeDocument document(Texts("caf\xE9\na\n", "a\n", "a\n\xCE\xA9\n"), TDiffOptions{});
  try {
    (void)document.MergedBytes(Markers());
    FAIL() << "no error";
  } catch (const EVarnoqueError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Line 2 of \"remote.txt\" cannot be written in the encoding of \"local.txt\"."));
  }
}

TEST(MergedBytesTest, TheComparisonOptionsAlignButTheBytesStayTheLines) {
  TDiffOptions options;
  options.IgnoreAllWhiteSpace = true;
  options.IgnoreCase = true;
  // REMOTE changes only spacing and case in its first line: unchanged under the options, so
  // LOCAL's line is written; its third line it really changes.
  const TMergeDocument document(Texts(Lines("a b c"), Lines("a b c"), "A  \nb\nC!\n"), options);
  EXPECT_EQ(document.MergedBytes(Markers()), "a\nb\nC!\n");
  // A change both sides make alike under the options is written as LOCAL has it.
  const TMergeDocument alike(Texts("x\nB 1\n", "x\nb\n", "x\nb1\n"), options);
  EXPECT_EQ(alike.MergedBytes(Markers()), "x\nB 1\n");
  EXPECT_EQ(alike.ConflictsLeft(), 0);
}

TEST(MergedBytesTest, UnderIgnoreCaseLinesThatDoNotDecodeDifferInTheirOtherBytes) {
  TDiffOptions options;
  options.IgnoreCase = true;
  // The REMOTE change is in a byte that does not decode: a change all the same.
  const TMergeDocument document(Texts("x\n\xC0\x80\n", "x\n\xC0\x80\n", "X\n\xC0\x81\n"), options);
  EXPECT_EQ(document.MergedBytes(Markers()), "x\n\xC0\x81\n");
}

}  // namespace
