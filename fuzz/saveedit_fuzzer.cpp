// A file written from the input is loaded, one of its lines is replaced and the side is saved as
// the program saves it: every byte outside that line's text is unchanged. The first two bytes of
// the input pick the line and the new text; the rest is the file.

#include "common/varnoqueerror.h"
#include "support/fuzzcheck.h"
#include "support/scratchfile.h"
#include "text/textfile.h"

#include <QFile>

namespace {

struct TSpan {
  qsizetype Begin = 0;
  qsizetype End = 0;
};

// Where each line's text lies in the file, found from the bytes alone: a line ends at CR LF, a
// lone CR or a lone LF, in code units of one byte (no byte of a multi-byte character, nor a stray
// byte, is a CR or an LF) or of two for UTF-16.
QList<TSpan> LineSpans(QByteArrayView file, qsizetype start, int unit, bool bigEndian) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
  const QString path = WriteScratchFile(QStringLiteral("edited.txt"), bytes);
  TSideText text;
  TTextFormat format;
  try {
    format = LoadTextFile(path, text);
  } catch (const EVarnoqueError&) {
    return 0;  // damaged UTF-16 is refused, not kept
  }
  if (text.isEmpty()) return 0;
  const TDetectedEncoding& detected = format.Encoding;
  const bool utf16 = detected.Encoding == &TEncoding::Unicode() || detected.Encoding == &TEncoding::BigEndianUnicode();
  const QList<TSpan> spans = LineSpans(bytes, detected.HasBOM ? detected.Encoding->GetPreamble().size() : 0,
                                       utf16 ? 2 : 1, detected.Encoding == &TEncoding::BigEndianUnicode());
  FUZZ_CHECK(spans.size() == text.size());

  // A new text every encoding can hold, of one to eight letters.
  const qsizetype line = data[0] % text.size();
  const QString typed = QString(1 + data[1] % 8, QChar(u'a' + data[1] % 26));
  text.SetLine(line, typed);
  static const TUTF8NoBOMEncoding utf8NoBom;
  const bool plainUtf8 = detected.Encoding == &TEncoding::UTF8() && !detected.HasBOM;
  const TEncoding& encoder = plainUtf8 ? utf8NoBom : *detected.Encoding;
  WriteTextFile(path, text, encoder);

  QFile saved(path);
  FUZZ_CHECK(saved.open(QIODevice::ReadOnly));
  const QByteArray expected = bytes.first(spans[line].Begin) + encoder.Encode(typed) + bytes.sliced(spans[line].End);
  FUZZ_CHECK_MSG(saved.readAll() == expected, QStringLiteral("bytes outside the edited line changed"));
  return 0;
}
