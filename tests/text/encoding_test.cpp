/*
 * Tests TEncoding's encodings. ANSI decoding is checked byte by byte against Qt's windows-1252
 * decoder, and all 256 bytes must round-trip. A table of strings checks encoding, with '?' for
 * characters an encoding cannot write. Random UTF-8-like byte strings must round-trip through
 * kept-byte units. The last test checks the byte order mark each encoding writes.
 */
#include "text/encoding.h"


#include <QStringDecoder>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The 256 byte values in order, so index b holds byte b.
QByteArray AllBytes() {
  QByteArray bytes;
  for (int b = 0; b < 256; ++b) bytes.append(char(b));
  return bytes;
}

TEST(AnsiEncodingTest, DecodesLikeTheSystemWindows1252Decoder) {
  QStringDecoder reference("windows-1252");
  ASSERT_TRUE(reference.isValid());
  const QString expected = reference.decode(AllBytes());
  const QString decoded = TEncoding::ANSI().Decode(AllBytes(), QStringLiteral("all.txt"));
  // One character per byte, so decoded[b] belongs to byte b.
  ASSERT_EQ(decoded.size(), 256);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(decoded[b].unicode(), expected[b].unicode()) << "byte " << b;
}

TEST(AnsiEncodingTest, EveryByteRoundTrips) {
  const QString text = TEncoding::ANSI().Decode(AllBytes(), QString());
  // Every character Decode makes from a byte must be encodable, so the 256 bytes come back
  // unchanged.
  EXPECT_TRUE(TEncoding::ANSI().CanEncode(text));
  EXPECT_EQ(TEncoding::ANSI().Encode(text), AllBytes());
}

struct TEncodeCase {
  const char* Name;
  const TEncoding* Encoding;
  QString Text;
  QByteArray Bytes;
  bool Encodable;
};

void PrintTo(const TEncodeCase& c, std::ostream* os) { *os << c.Name; }

class EncodeTest : public ::testing::TestWithParam<TEncodeCase> {};

TEST_P(EncodeTest, WritesOrReplacesEachCharacter) {
  const TEncodeCase& c = GetParam();
  // Comparing hex with spaces prints the bytes readably when a case fails.
  EXPECT_EQ(c.Encoding->Encode(c.Text).toHex(' '), c.Bytes.toHex(' '));
  EXPECT_EQ(c.Encoding->CanEncode(c.Text), c.Encodable);
}

// A high surrogate followed by 'x' without its low half, and 'x' followed by a lone low half; each
// surrogate encodes as '?' in its place and the x as itself.
const QString LoneHigh = QString(QChar(0xD83D)) + u'x';
const QString LoneLow = u'x' + QString(QChar(0xDE00));

// A kept byte is the unit 0xDC00 plus the byte, so U+DCE9 stands for byte 0xE9 and is written back
// as 0xE9 by UTF-8 and ANSI; UTF-16 writes '?' and reports the text as not encodable.
INSTANTIATE_TEST_SUITE_P(
    Characters, EncodeTest,
    ::testing::Values(
        TEncodeCase{"AnsiWestern", &TEncoding::ANSI(), QStringLiteral(u"café €™"),
                    "caf\xE9 \x80\x99", true},
        // One '?' per character: a surrogate pair is a single character.
        TEncodeCase{"AnsiUnencodable", &TEncoding::ANSI(), QStringLiteral(u"Ā😀ж"), "???", false},
        TEncodeCase{"AnsiC1Control", &TEncoding::ANSI(), QString(QChar(0x80)), "?", false},
        TEncodeCase{"AnsiUnassignedByteCharacter", &TEncoding::ANSI(), QString(QChar(0x81)), "\x81", true},
        TEncodeCase{"AnsiQuestionMarkItself", &TEncoding::ANSI(), QStringLiteral("?"), "?", true},
        TEncodeCase{"AnsiLoneSurrogate", &TEncoding::ANSI(), LoneHigh, "?x", false},
        TEncodeCase{"Utf8", &TEncoding::UTF8(), QStringLiteral(u"é€😀"),
                    "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        TEncodeCase{"Utf8LoneSurrogate", &TEncoding::UTF8(), LoneLow, "x?", false},
        TEncodeCase{"Utf16Le", &TEncoding::Unicode(), QStringLiteral(u"a😀"),
                    QByteArray("a\0\x3D\xD8\x00\xDE", 6), true},
        TEncodeCase{"Utf16Be", &TEncoding::BigEndianUnicode(), QStringLiteral(u"a😀"),
                    QByteArray("\0a\xD8\x3D\xDE\x00", 6), true},
        TEncodeCase{"Utf16LoneSurrogate", &TEncoding::BigEndianUnicode(), LoneHigh,
                    QByteArray("\0?\0x", 4), false},
        // A kept byte (a UTF-8 byte that did not decode) is written as itself by the byte
        // encodings; UTF-16 has no place for it.
        TEncodeCase{"Utf8KeptByte", &TEncoding::UTF8(), QStringLiteral(u"caf\xDCE9"), "caf\xE9", true},
        TEncodeCase{"AnsiKeptByte", &TEncoding::ANSI(), QStringLiteral(u"caf\xDCE9"), "caf\xE9", true},
        TEncodeCase{"Utf16KeptByte", &TEncoding::Unicode(), QStringLiteral(u"\xDCE9"), QByteArray("?\0", 2), false},
        // The low half of a pair is no kept byte, even in the kept bytes' range.
        TEncodeCase{"Utf8PairWithALowHalfInTheKeptRange", &TEncoding::UTF8(), QStringLiteral(u"\U00010080"),
                    "\xF0\x90\x82\x80", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Byte strings near the edges of well-formed UTF-8: every lead byte, continuation bytes of every
// kind and places where a sequence is cut.
QByteArray RandomUtf8Like(std::mt19937& rng) {
  static const uchar kBytes[] = {'a', '\n', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
  QByteArray bytes;
  // Between 0 and 12 bytes, each drawn from the table, so empty strings and cut sequences both
  // occur.
  const int size = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < size; ++i) bytes += char(kBytes[rng() % std::size(kBytes)]);
  return bytes;
}

// Every byte string decodes and is written back as itself: well-formed sequences as the strict
// decoder reads them, each other byte as its kept-byte unit.
TEST(Utf8KeptBytesTest, EveryByteStringComesBackAsItWas) {
  // A fixed seed makes every run check the same 50000 strings, so a failure repeats.
  std::mt19937 rng(8);
  for (int round = 0; round < 50000; ++round) {
    const QByteArray bytes = RandomUtf8Like(rng);
    const QString text = TEncoding::UTF8().Decode(bytes, QStringLiteral("side.txt"));
    ASSERT_EQ(TEncoding::UTF8().Encode(text).toHex(' '), bytes.toHex(' '));
    ASSERT_TRUE(TEncoding::UTF8().CanEncode(text)) << bytes.toHex(' ').toStdString();
    // ConvertInitialBom keeps a leading byte order mark as U+FEFF instead of dropping it, so the
    // strict text can match the kept-byte decode character for character.
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = strict.decode(bytes);
    // Where the strict decoder rejects the bytes, the decode must hold at least one kept-byte
    // unit, 0xDC80 to 0xDCFF, for the bytes it could not read.
    if (!strict.hasError()) ASSERT_EQ(text, decoded) << bytes.toHex(' ').toStdString();
    else ASSERT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }));
  }
}

TEST(PreambleTest, EachEncodingWritesItsOwnMark) {
  EXPECT_EQ(TEncoding::ANSI().GetPreamble(), QByteArray());
  EXPECT_EQ(TEncoding::UTF8().GetPreamble(), QByteArray("\xEF\xBB\xBF"));
  EXPECT_EQ(TEncoding::Unicode().GetPreamble(), QByteArray("\xFF\xFE"));
  EXPECT_EQ(TEncoding::BigEndianUnicode().GetPreamble(), QByteArray("\xFE\xFF"));
  // TUTF8NoBOMEncoding writes the same bytes as UTF8 but no mark in front.
  const TUTF8NoBOMEncoding noBom;
  EXPECT_EQ(noBom.GetPreamble(), QByteArray());
  EXPECT_EQ(noBom.Encode(u"é"), TEncoding::UTF8().Encode(u"é"));
}

}  // namespace
