/*
 * Tests the file loader against files written to a temporary folder. A file goes through
 * LoadTextFile, the view-keeping load, LoadTextFileAsUtf8 and DetectEncoding, which must agree on
 * encoding, mark, line breaks and lines, and WriteTextFile must then give back the same bytes.
 * Files that do not decode, and paths that cannot be opened or read, must raise EVarnoqueError
 * with a message naming the path and leave the target's lines as they were. Further tests cover
 * SplitLines, the reading-progress listener, SplitAsciiLines at every block size with lines that
 * outlive their list, and detection over a whole file.
 */
#include "text/textfile.h"

#include "common/keptbytes.h"
#include "common/varnoqueerror.h"
#include "text/tempfolder.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The writer the save command picks: UTF-8 read without a mark is written without one.
const TEncoding& WriterFor(const TDetectedEncoding& detected) {
  // Static because a reference to it is returned and must outlive the call.
  static const TUTF8NoBOMEncoding utf8NoBom;
  // Any other detected encoding is returned as detected, mark or not; the round trip below then
  // checks that the bytes written equal the file's.
  if (detected.Encoding == &TEncoding::UTF8() && !detected.HasBOM) return utf8NoBom;
  return *detected.Encoding;
}

// Builds a file's bytes with the mark first; for example u"a\rß" as UTF-16 BE gives FE FF 00 61 00
// 0D 00 DF.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
  return QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text);
}

// One file and everything the loaders must report for it: the encoding object, whether a mark was
// found, the name shown, the lines and the line-break style.
struct TRoundTripCase {
  const char* Name;
  QByteArray File;
  const TEncoding* Encoding;
  bool HasBOM;
  const char* EncodingName;
  QStringList Lines;
  TLineBreakStyle LineBreaks;
};

// Makes gtest print a failing case by its name rather than by its bytes.
void PrintTo(const TRoundTripCase& c, std::ostream* os) { *os << c.Name; }

// Each test gets its own temporary folder for the file it writes.
class RoundTripTest : public ::testing::TestWithParam<TRoundTripCase> {
protected:
  TTempFolder FFolder;
};

// Every file comes back byte for byte, each line with its own line break.
TEST_P(RoundTripTest, LoadsAndWritesBackInTheSameEncodingAndLineBreaks) {
  const TRoundTripCase& c = GetParam();
  const QString path = FFolder.Write(QStringLiteral("side.txt"), c.File);
  // Starts with a line of its own, so the check of the lines below shows the load replaced it
  // rather than adding to it.
  TSideText text({QStringLiteral("previous content")}, TLineBreakStyle());
  const TTextFormat loaded = LoadTextFile(path, text);
  const QStringList& lines = text.Lines();
  EXPECT_EQ(loaded.Encoding.Encoding, c.Encoding);
  EXPECT_EQ(loaded.Encoding.HasBOM, c.HasBOM);
  EXPECT_EQ(loaded.Encoding.Name, QString::fromLatin1(c.EncodingName));
  EXPECT_EQ(loaded.LineBreaks.Break, c.LineBreaks.Break);
  EXPECT_EQ(loaded.LineBreaks.FinalBreak, c.LineBreaks.FinalBreak);
  EXPECT_EQ(loaded.LineBreaks.Mixed, c.LineBreaks.Mixed);
  // The style kept in the side text must be the one the load reported.
  EXPECT_EQ(loaded.LineBreaks, text.Style());
  EXPECT_EQ(lines, c.Lines);

  // Lines kept as views into their decoded text are the same lines, with the same breaks.
  TSideText views;
  QString storage;
  const TTextFormat viewed = LoadTextFile(path, views, &storage);
  EXPECT_EQ(viewed.Encoding.Name, loaded.Encoding.Name);
  EXPECT_EQ(viewed.LineBreaks, loaded.LineBreaks);
  EXPECT_TRUE(views == text);

  // Read as UTF-8 for the headless command: the same text, encoding and style.
  const TUtf8Text utf8 = LoadTextFileAsUtf8(path);
  EXPECT_EQ(utf8.Format.Encoding.Name, loaded.Encoding.Name);
  EXPECT_EQ(utf8.Format.Encoding.HasBOM, loaded.Encoding.HasBOM);
  EXPECT_EQ(utf8.Format.LineBreaks, loaded.LineBreaks);
  // The UTF-8 text holds kept bytes as themselves; keptbytes::DecodeUtf8 turns them back into
  // kept-byte units, so in Utf8WithAStrayByte the byte E9 becomes \xDCE9 again before splitting.
  EXPECT_EQ(SplitLines(keptbytes::DecodeUtf8(utf8.Text)), c.Lines);

  // Detection from the path alone must choose what the full load chose.
  const TDetectedEncoding detected = DetectEncoding(path);
  EXPECT_EQ(detected.Encoding, loaded.Encoding.Encoding);
  EXPECT_EQ(detected.Name, loaded.Encoding.Name);

  const QString saved = FFolder.Path(QStringLiteral("saved.txt"));
  WriteTextFile(saved, text, WriterFor(loaded.Encoding));
  // Compared as hex so a failure shows which bytes differ.
  EXPECT_EQ(TTempFolder::Read(saved).toHex(' '), c.File.toHex(' '));
}

const TEncoding* const Ansi = &TEncoding::ANSI();
const TEncoding* const Utf8 = &TEncoding::UTF8();
const TEncoding* const Utf16Le = &TEncoding::Unicode();
const TEncoding* const Utf16Be = &TEncoding::BigEndianUnicode();
constexpr TLineBreakStyle Lf{lbLF, true};
constexpr TLineBreakStyle LfNoFinal{lbLF, false};
constexpr TLineBreakStyle CrLf{lbCRLF, true};
constexpr TLineBreakStyle CrLfNoFinal{lbCRLF, false};
constexpr TLineBreakStyle Cr{lbCR, true};
constexpr TLineBreakStyle CrNoFinal{lbCR, false};
constexpr TLineBreakStyle MixedLf{lbLF, true, true};
constexpr TLineBreakStyle MixedCrLf{lbCRLF, true, true};
constexpr TLineBreakStyle MixedCrLfNoFinal{lbCRLF, false, true};
constexpr TLineBreakStyle MixedCr{lbCR, true, true};

// The name is "ANSI/ASCII" for 7-bit text, but "ANSI" for an empty file or one with high bytes. A
// file that is only a mark has no lines and style Lf. A lone cut UTF-8 lead byte (CutUtf8IsAnsi)
// reads as ANSI, while stray bytes in otherwise valid UTF-8 are kept. With more stray bytes than
// characters (MostlyLatin1IsAnsi) the file is ANSI.
INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripTest,
    ::testing::Values(
        TRoundTripCase{"Empty", "", Ansi, false, "ANSI", {}, Lf},
        TRoundTripCase{"Utf8BomOnly", "\xEF\xBB\xBF", Utf8, true, "UTF-8 with BOM", {}, Lf},
        TRoundTripCase{"Utf16LeBomOnly", "\xFF\xFE", Utf16Le, true, "UTF-16 LE with BOM", {}, Lf},
        TRoundTripCase{"Utf16BeBomOnly", "\xFE\xFF", Utf16Be, true, "UTF-16 BE with BOM", {}, Lf},
        TRoundTripCase{"AsciiLf", "a\nb\n", Ansi, false, "ANSI/ASCII", {"a", "b"}, Lf},
        TRoundTripCase{"AsciiLfNoFinalBreak", "a\nb", Ansi, false, "ANSI/ASCII", {"a", "b"}, LfNoFinal},
        TRoundTripCase{"AsciiCr", "a\rb\r", Ansi, false, "ANSI/ASCII", {"a", "b"}, Cr},
        TRoundTripCase{"AsciiCrNoFinalBreak", "a\rb", Ansi, false, "ANSI/ASCII", {"a", "b"}, CrNoFinal},
        TRoundTripCase{"AsciiCrLf", "a\r\nb\r\n", Ansi, false, "ANSI/ASCII", {"a", "b"}, CrLf},
        TRoundTripCase{"AsciiCrLfNoFinalBreak", "a\r\nb", Ansi, false, "ANSI/ASCII", {"a", "b"}, CrLfNoFinal},
        TRoundTripCase{"OneLineWithoutBreak", "a", Ansi, false, "ANSI/ASCII", {"a"}, LfNoFinal},
        TRoundTripCase{"OnlyCrLf", "\r\n", Ansi, false, "ANSI/ASCII", {""}, CrLf},
        TRoundTripCase{"OnlyLfs", "\n\n", Ansi, false, "ANSI/ASCII", {"", ""}, Lf},
        TRoundTripCase{"ControlCharactersStay", "a\x0C\x01" "b\t", Ansi, false, "ANSI/ASCII",
                       {"a\x0C\x01" "b\t"}, LfNoFinal},
        TRoundTripCase{"Utf8NoBom", "caf\xC3\xA9\nx", Utf8, false, "UTF-8", {u"café"_qs, "x"}, LfNoFinal},
        TRoundTripCase{"Utf8NoBomCrLf", "caf\xC3\xA9\r\nx\r\n", Utf8, false, "UTF-8", {u"café"_qs, "x"}, CrLf},
        TRoundTripCase{"Utf8Bom", "\xEF\xBB\xBF\xE2\x82\xAC\n", Utf8, true, "UTF-8 with BOM", {u"€"_qs}, Lf},
        TRoundTripCase{"Utf8BomCr", "\xEF\xBB\xBF\xE2\x82\xAC\rb", Utf8, true, "UTF-8 with BOM",
                       {u"€"_qs, "b"}, CrNoFinal},
        // Only the file's own mark is removed; a second one is text.
        TRoundTripCase{"Utf8SecondBomStays", "\xEF\xBB\xBF\xEF\xBB\xBF" "A", Utf8, true,
                       "UTF-8 with BOM", {u"\uFEFFA"_qs}, LfNoFinal},
        TRoundTripCase{"Utf16LeLf", Utf16(u"café\n😀"_qs, QStringConverter::Utf16LE), Utf16Le, true,
                       "UTF-16 LE with BOM", {u"café"_qs, u"😀"_qs}, LfNoFinal},
        TRoundTripCase{"Utf16LeCrLf", Utf16(u"café\r\n😀\r\n"_qs, QStringConverter::Utf16LE), Utf16Le, true,
                       "UTF-16 LE with BOM", {u"café"_qs, u"😀"_qs}, CrLf},
        TRoundTripCase{"Utf16BeCr", Utf16(u"a\rß"_qs, QStringConverter::Utf16BE), Utf16Be, true,
                       "UTF-16 BE with BOM", {"a", u"ß"_qs}, CrNoFinal},
        TRoundTripCase{"Utf16BeLf", Utf16(u"a\nß\n"_qs, QStringConverter::Utf16BE), Utf16Be, true,
                       "UTF-16 BE with BOM", {"a", u"ß"_qs}, Lf},
        TRoundTripCase{"Ansi", "caf\xE9 \x80\n", Ansi, false, "ANSI", {u"café €"_qs}, Lf},
        TRoundTripCase{"AnsiCrLf", "caf\xE9\r\n\x80\r\n", Ansi, false, "ANSI", {u"café"_qs, u"€"_qs}, CrLf},
        TRoundTripCase{"CutUtf8IsAnsi", "\xC3", Ansi, false, "ANSI", {u"Ã"_qs}, LfNoFinal},
        // Mixed line breaks: the style names the first kind; every line keeps its own.
        TRoundTripCase{"MixedFirstLf", "a\n\rb\r\n", Ansi, false, "ANSI/ASCII", {"a", "", "b"}, MixedLf},
        TRoundTripCase{"MixedFirstCrLf", "a\r\nb\nc", Ansi, false, "ANSI/ASCII", {"a", "b", "c"}, MixedCrLfNoFinal},
        TRoundTripCase{"MixedCrLfThenALoneCr", "a\r\nb\rc\r\n", Ansi, false, "ANSI/ASCII", {"a", "b", "c"},
                       MixedCrLf},
        TRoundTripCase{"MixedFirstCr", "a\rb\nc\r\n", Ansi, false, "ANSI/ASCII", {"a", "b", "c"}, MixedCr},
        TRoundTripCase{"Utf16LeMixed", Utf16(u"a\r\nb\n"_qs, QStringConverter::Utf16LE), Utf16Le, true,
                       "UTF-16 LE with BOM", {"a", "b"}, MixedCrLf},
        // Bytes that do not decode in a UTF-8 file are kept, each as its kept-byte unit.
        TRoundTripCase{"Utf8WithAStrayByte", "caf\xC3\xA9\ncaf\xE9\n", Utf8, false, "UTF-8",
                       {u"café"_qs, u"caf\xDCE9"_qs}, Lf},
        TRoundTripCase{"Utf8BomThenInvalidByte", "\xEF\xBB\xBFok\n\xFF", Utf8, true, "UTF-8 with BOM",
                       {"ok", u"\xDCFF"_qs}, LfNoFinal},
        TRoundTripCase{"Utf8BomThenOverlongAndCutSequence", "\xEF\xBB\xBF\xC0\x80\r\xE2\x82", Utf8, true,
                       "UTF-8 with BOM", {u"\xDCC0\xDC80"_qs, u"\xDCE2\xDC82"_qs}, CrNoFinal},
        TRoundTripCase{"Utf8EncodedSurrogateAndAboveLastCodePoint", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xED\xA0\x80\n\xF4\x90",
                       Utf8, false, "UTF-8", {u"ééééé\xDCED\xDCA0\xDC80"_qs, u"\xDCF4\xDC90"_qs}, LfNoFinal},
        // A character above U+FFFF is a surrogate pair, whose low half is no kept byte.
        TRoundTripCase{"Utf8PairBesideAKeptByte", "\xF0\x90\x82\x80\x80", Utf8, false, "UTF-8",
                       {u"\U00010080\xDC80"_qs}, LfNoFinal},
        // More stray bytes than characters: a single-byte text, every byte its own character.
        TRoundTripCase{"MostlyLatin1IsAnsi", "gro\xDF\x93 \xE4\xF6\n", Ansi, false, "ANSI", {u"groß“ äö"_qs}, Lf}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each case is a text and the lines SplitLines must give for it.
class SplitLinesTest
    : public ::testing::TestWithParam<std::pair<QString, QStringList>> {};

TEST_P(SplitLinesTest, BreaksAtCrLfLfAndCr) {
  EXPECT_EQ(SplitLines(GetParam().first), GetParam().second);
}

// A last break adds no empty line, and the empty string gives no lines. "\n\r" is two breaks, an
// LF and then a lone CR, unlike "\r\n". U+2028 and the vertical tab \x0B are text, not breaks.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLinesTest,
    ::testing::Values(std::pair{QString(), QStringList{}}, std::pair{u"a"_qs, QStringList{"a"}},
                      std::pair{u"a\n"_qs, QStringList{"a"}}, std::pair{u"a\r"_qs, QStringList{"a"}},
                      std::pair{u"a\r\n"_qs, QStringList{"a"}}, std::pair{u"\n"_qs, QStringList{""}},
                      std::pair{u"\n\n"_qs, QStringList{"", ""}},
                      std::pair{u"a\n\rb"_qs, QStringList{"a", "", "b"}},
                      std::pair{u"a\r\rb"_qs, QStringList{"a", "", "b"}},
                      std::pair{u"a\r\n\r\nb"_qs, QStringList{"a", "", "b"}},
                      std::pair{u"a\n\r"_qs, QStringList{"a", ""}},
                      std::pair{u"\u2028a\x0B"_qs, QStringList{u"\u2028a\x0B"_qs}}));

struct TBadFileCase {
  const char* Name;
  QByteArray File;
  const char* Problem;  // what the message says, with the line
};

void PrintTo(const TBadFileCase& c, std::ostream* os) { *os << c.Name; }

class DecodingFailureTest : public ::testing::TestWithParam<TBadFileCase> {
protected:
  TTempFolder FFolder;
};

TEST_P(DecodingFailureTest, RaisesErrorNamingFileAndLeavesLinesUnchanged) {
  const TBadFileCase& c = GetParam();
  const QString path = FFolder.Write(QStringLiteral("broken.txt"), c.File);
  const QString message = QStringLiteral("The file \"%1\" is not valid %2.").arg(path, QString::fromLatin1(c.Problem));
  const TSideText kept({QStringLiteral("kept")}, TLineBreakStyle());
  // A copy, so the side text can be compared after the failed load with the one it started as.
  TSideText text = kept;
  try {
    LoadTextFile(path, text);
    // ADD_FAILURE rather than FAIL, so the later checks still run.
    ADD_FAILURE() << "no error raised";
  } catch (const EVarnoqueError& error) {
    EXPECT_EQ(error.Message(), message);
  }
  // A failed load must leave the side text exactly as it was, lines and style.
  EXPECT_TRUE(text == kept);
  try {
    LoadTextFileAsUtf8(path);
    ADD_FAILURE() << "no error raised when read as UTF-8";
  } catch (const EVarnoqueError& error) {
    EXPECT_EQ(error.Message(), message);
  }
}

// UTF-16 cannot keep a stray byte: a damaged file is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodingFailureTest,
    ::testing::Values(
        TBadFileCase{"Utf16OddLength", QByteArray("\xFF\xFE" "a\0\n\0b", 7), "UTF-16 (line 2)"},
        TBadFileCase{"Utf16LoneHigh", QByteArray("\xFF\xFE\x3D\xD8" "a\0", 6), "UTF-16 (line 1)"},
        TBadFileCase{"Utf16HighAtEnd", QByteArray("\xFF\xFE" "a\0\n\0\x3D\xD8", 8), "UTF-16 (line 2)"},
        TBadFileCase{"Utf16BeLoneLow", QByteArray("\xFE\xFF\xDE\x00", 4), "UTF-16 (line 1)"}),
    [](const auto& info) { return std::string(info.param.Name); });

class LoadFailureTest : public ::testing::Test {
protected:
  // Both loaders must raise, and the message must begin with the pattern whose %1 is the path; the
  // rest of the message, the reason, is not checked.
  void ExpectErrorNaming(const QString& path, const QString& start) {
    TSideText text({QStringLiteral("kept")}, TLineBreakStyle());
    try {
      LoadTextFile(path, text);
      ADD_FAILURE() << "no error raised for " << path.toStdString();
    } catch (const EVarnoqueError& error) {
      // what() is streamed so a failure shows the full message.
      EXPECT_TRUE(error.Message().startsWith(start.arg(path))) << error.what();
    }
    // The one line the side text started with must still be there.
    EXPECT_EQ(text.Lines(), QStringList{QStringLiteral("kept")});
    try {
      LoadTextFileAsUtf8(path);
      ADD_FAILURE() << "no error raised for " << path.toStdString() << " read as UTF-8";
    } catch (const EVarnoqueError& error) {
      EXPECT_TRUE(error.Message().startsWith(start.arg(path))) << error.what();
    }
  }
  TTempFolder FFolder;
};

TEST_F(LoadFailureTest, MissingFileOrFolderCannotBeOpened) {
  ExpectErrorNaming(FFolder.Path(QStringLiteral("absent.txt")), QStringLiteral("Cannot open the file \"%1\": "));
  // A folder cannot be opened as a file, so it gives the same message as a missing file.
  ExpectErrorNaming(FFolder.Path(QStringLiteral(".")), QStringLiteral("Cannot open the file \"%1\": "));
}

TEST_F(LoadFailureTest, ReadErrorIsRaised) {
  // On Linux this path opens, but reading it from its start fails, so the error must be a read
  // error rather than an open error.
  ExpectErrorNaming(QStringLiteral("/proc/self/mem"), QStringLiteral("Cannot read the file \"%1\": "));
}

TEST_F(LoadFailureTest, UnreadableFileIsRaised) {
  // Skipped where clearing permission bits does not stop opening, as for root.
  if (!PermissionsApply()) GTEST_SKIP() << "permission bits do not stop root";
  const QString path = FFolder.Write(QStringLiteral("locked.txt"), "text");
  // Clears every permission bit, so opening the file for reading fails.
  QFile::setPermissions(path, QFileDevice::Permissions());
  ExpectErrorNaming(path, QStringLiteral("Cannot open the file \"%1\": "));
}

// A large file is read a piece at a time: the listener hears the bytes read so far, rising to the
// file's size, and what it raises stops the reading (a user who cancelled).
TEST(ReadingProgressTest, TheListenerHearsEachPieceAndCanStopTheReading) {
  TTempFolder folder;
  // 9 MiB of 'x' and a newline, 9437185 bytes: with the expected 4 MiB pieces the listener hears
  // 4194304, then 8388608, then the whole size.
  const QByteArray bytes = QByteArray(9 << 20, 'x') + "\n";
  const QString path = folder.Write(QStringLiteral("large.txt"), bytes);
  QList<qint64> heard;
  const TUtf8Text text = LoadTextFileAsUtf8(path, [&heard](qint64 read) { heard << read; });
  EXPECT_EQ(text.Text, bytes);
  EXPECT_EQ(heard, (QList<qint64>{4 << 20, 8 << 20, bytes.size()}));

  struct TStopped {};
  int pieces = 0;
  // The listener raises on its second call; EXPECT_THROW checks that its own exception type
  // reaches the caller.
  EXPECT_THROW(LoadTextFileAsUtf8(path, [&pieces](qint64) { if (++pieces == 2) throw TStopped(); }), TStopped);
  // Two calls in all proves no piece was read, or heard, after the throw.
  EXPECT_EQ(pieces, 2) << "the reading went on after the listener raised";
}

// 7-bit lines are kept in blocks of text that end after a line break: whatever the block size,
// and wherever a CR LF falls, the lines are those of SplitLines, each ended by a zero.
TEST(AsciiLinesTest, EveryBlockSizeGivesTheSameLines) {
  // Several texts place CR LF and CR CR LF where a block can end between CR and LF.
  const QByteArray texts[] = {"a\r\nbb\r\n\r\nccc\rd\n\ne", "\r\n\r\n", "\r\r\n\n", "x", "ab\n", "\n", ""};
  for (const QByteArray& text : texts) {
    const QStringList expected = SplitLines(QString::fromLatin1(text));
    // Sizes from 1 to one past the text's length put a block end at every point, from a block
    // smaller than any line to one holding the whole text.
    for (qsizetype block = 1; block <= text.size() + 1; ++block) {
      const QStringList lines = SplitAsciiLines(text, block);
      ASSERT_EQ(lines, expected) << text.toStdString() << " in blocks of " << block;
      // Reads the unit one past the line's last character, which must be a zero.
      for (const QString& line : lines) ASSERT_EQ(line.utf16()[line.size()], 0) << line.toStdString();
    }
  }
  // Without a block size the call uses the loader's own size.
  EXPECT_EQ(SplitAsciiLines(QByteArray("abc\ndef\nghi")), QStringList({"abc", "def", "ghi"})) << "the loader's size";
}

// A line lives on, and changes, on its own: its block stays while any line of it does, and a
// change never reaches the other lines.
TEST(AsciiLinesTest, ALineOutlivesItsListAndChangesAlone) {
  QString kept, changed;
  {
    // The list lives only inside this block, so kept and changed must keep their text once it is
    // gone.
    const QStringList lines = SplitAsciiLines("one\ntwo\nthree\n", 5);
    kept = lines[2];
    changed = lines[1];
  }
  changed.append(QStringLiteral(" and more"));
  // The changes to one line must not reach the line still kept from the same list.
  changed[0] = u'T';
  EXPECT_EQ(changed, QStringLiteral("Two and more"));
  EXPECT_EQ(kept, QStringLiteral("three"));
  kept.append(QStringLiteral(", the last line of its block"));  // alone in it now
  EXPECT_EQ(kept, QStringLiteral("three, the last line of its block"));

  // Without a block size, and copied below, so that changes to the copy's lines can be checked
  // against the original.
  QStringList lines = SplitAsciiLines("abc\ndef\n");
  const QStringList before = lines;
  lines[0].append(u'!');
  lines[1].truncate(1);
  EXPECT_EQ(lines, QStringList({"abc!", "d"}));
  // The copy taken before the edits keeps its lines unchanged.
  EXPECT_EQ(before, QStringList({"abc", "def"}));
}

TEST(DetectEncodingTest, PureAsciiAfterUtf8TestsWholeFile) {
  // The multi-byte sequence lies far beyond any sample size.
  const QByteArray late = QByteArray(100000, 'a') + "\xC3\xA9";
  // The é lies at byte 100000, so it is found only if the whole file is looked at.
  EXPECT_EQ(DetectEncodingOfBytes(late).Name, QStringLiteral("UTF-8"));
  // One valid sequence and one stray byte is still UTF-8; with two stray bytes to one sequence the
  // next line gives ANSI.
  EXPECT_EQ(DetectEncodingOfBytes(late + "\xE9").Name, QStringLiteral("UTF-8")) << "one stray byte";
  EXPECT_EQ(DetectEncodingOfBytes(late + "\xE9\xE9").Name, QStringLiteral("ANSI")) << "more stray bytes than characters";
  // Text with no high byte at all is named "ANSI/ASCII".
  EXPECT_EQ(DetectEncodingOfBytes(QByteArray(100001, 'a')).Name, QStringLiteral("ANSI/ASCII"));
}

}  // namespace
