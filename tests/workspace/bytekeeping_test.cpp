// Every byte kept: files nobody would write by hand (binary content, mixed and lone line breaks,
// stray bytes in UTF-8, every encoding) come back byte for byte when saved unchanged, and after one
// changed line the saved file differs from the old one in that line's bytes alone.

#include "workspace/textcomparison.h"

#include "../text/tempfolder.h"

#include <QRandomGenerator>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Where each line's text lies in the file, read with the line rule on its own: a line ends at CR
// LF, a lone CR or a lone LF, in units of one byte, or of two for UTF-16.
struct TSpan {
  qsizetype Begin;
  qsizetype End;
};

QList<TSpan> LineSpans(const QByteArray& file, qsizetype start, int unit, bool bigEndian) {
  const auto at = [&](qsizetype i) -> int {
    if (unit == 1) return uchar(file[i]);
    return bigEndian ? (uchar(file[i]) << 8 | uchar(file[i + 1])) : (uchar(file[i + 1]) << 8 | uchar(file[i]));
  };
  QList<TSpan> spans;
  qsizetype begin = start;
  for (qsizetype i = start; i < file.size(); i += unit) {
    const int c = at(i);
    if (c != '\r' && c != '\n') continue;
    spans.append({begin, i});
    if (c == '\r' && i + unit < file.size() && at(i + unit) == '\n') i += unit;
    begin = i + unit;
  }
  if (begin < file.size()) spans.append({begin, file.size()});
  return spans;
}

// The offsets where two byte strings differ, as cmp -l lists them (the longer one's tail counted
// as differing).
QString DifferingOffsets(const QByteArray& a, const QByteArray& b) {
  QStringList offsets;
  for (qsizetype i = 0; i < std::max(a.size(), b.size()) && offsets.size() < 20; ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) offsets.append(QString::number(i + 1));
  return offsets.join(u' ');
}

QByteArray RandomBytes(quint32 seed, int size, const QByteArray& alphabet = {}) {
  QRandomGenerator random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes) b = alphabet.isEmpty() ? char(random.bounded(256)) : alphabet[random.bounded(int(alphabet.size()))];
  // Never a byte-order mark at the start: that would make the file another encoding's.
  bytes[0] = 'B';
  return bytes;
}

QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
  return QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text);
}

struct TKeepCase {
  const char* Name;
  QByteArray File;
  const char* Encoding;  // the name the file is read with
};

void PrintTo(const TKeepCase& c, std::ostream* os) { *os << c.Name; }

class ByteKeepingTest : public ::testing::TestWithParam<TKeepCase> {
protected:
  QByteArray SavedLeft() {
    const QString saved = FFolder.Path(QStringLiteral("saved.bin"));
    FModel.SaveSide(sdLeft, saved);
    return TTempFolder::Read(saved);
  }
  TTempFolder FFolder;
  TTextComparison FModel;
};

TEST_P(ByteKeepingTest, UnchangedLinesKeepEveryByte) {
  const TKeepCase& c = GetParam();
  const QString left = FFolder.Write(QStringLiteral("left.bin"), c.File);
  FModel.CompareTextFiles(left, FFolder.Write(QStringLiteral("right.bin"), "right\n"));
  ASSERT_EQ(FModel.EncName(sdLeft), QString::fromLatin1(c.Encoding));
  const QByteArray unchanged = SavedLeft();
  ASSERT_EQ(unchanged, c.File) << "differ at " << DifferingOffsets(c.File, unchanged).toStdString();

  // One line changed, then another: the file differs in that line's text alone.
  const bool utf16 = FModel.EncName(sdLeft).startsWith(QLatin1String("UTF-16"));
  const int unit = utf16 ? 2 : 1;
  const qsizetype start = FModel.HasBOM(sdLeft) ? (utf16 ? 2 : 3) : 0;
  const QList<TSpan> spans = LineSpans(c.File, start, unit, FModel.EncName(sdLeft).contains(QLatin1String("BE")));
  ASSERT_EQ(spans.size(), FModel.Lines(sdLeft).size());
  for (const qsizetype line : {spans.size() / 2, spans.size() - 1}) {
    FModel.CompareTextFiles(left, FFolder.Path(QStringLiteral("right.bin")));
    FModel.CommitLineEdit(sdLeft, int(line), QStringLiteral("EDITED"));
    const QByteArray edited = utf16 ? Utf16(QStringLiteral("EDITED"), FModel.EncName(sdLeft).contains(QLatin1String("BE"))
                                                                           ? QStringConverter::Utf16BE
                                                                           : QStringConverter::Utf16LE)
                                          .sliced(2)
                                    : QByteArray("EDITED");
    const QByteArray expected = c.File.first(spans[line].Begin) + edited + c.File.sliced(spans[line].End);
    const QByteArray saved = SavedLeft();
    EXPECT_EQ(saved, expected) << "line " << line << ": differ at " << DifferingOffsets(expected, saved).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ByteKeepingTest,
    ::testing::Values(
        // Random bytes of every value, NUL, CR and LF among them: a single-byte text.
        TKeepCase{"Binary", RandomBytes(1, 4000), "ANSI"},
        TKeepCase{"BinaryRichInBreaks", RandomBytes(2, 3000, QByteArray("\r\n\0\xFF\x80x", 6)), "ANSI"},
        TKeepCase{"MixedBreaks", "crlf\r\nlf\nlone cr\rcrlf\r\n\r\n\n\rlast", "ANSI/ASCII"},
        TKeepCase{"CrLfThenLf", QByteArray("windows\r\n").repeated(300) + QByteArray("unix\n").repeated(40), "ANSI/ASCII"},
        TKeepCase{"LoneCrs", "a\rb\r\rc\r", "ANSI/ASCII"},
        TKeepCase{"NoFinalBreak", "one\ntwo", "ANSI/ASCII"},
        TKeepCase{"Utf8WithStrayBytes", "caf\xC3\xA9\r\ncaf\xE9\nna\xC3\xAFve \xFF\xFE\n\xC3\xBC\xC3\x9F\xE2\x82\xAC\r", "UTF-8"},
        TKeepCase{"Utf8BomWithStrayBytes", "\xEF\xBB\xBF" "a\xC0\x80\n\xED\xA0\x80\r\nend\xE2\x82", "UTF-8 with BOM"},
        TKeepCase{"Ansi", "gr\xFC\xDF" "e\r\n\x80 \x81\x8D\n\xA0", "ANSI"},
        TKeepCase{"Utf16LeMixed", Utf16(u"a\r\nb\nc\rd"_qs, QStringConverter::Utf16LE), "UTF-16 LE with BOM"},
        TKeepCase{"Utf16BeMixed", Utf16(u"\u00E9\n\U0001F600\r\n\r"_qs, QStringConverter::Utf16BE), "UTF-16 BE with BOM"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
