/*
 * Holds a file's bytes after encoding detection and finds its lines as byte spans without decoding
 * them. The constructor walks every line once with a TCursor to count them and to record where
 * every kStride-th line starts. Line starts from the nearest such checkpoint and steps forward
 * with LineAt, at most kStride-1 lines. LineAt and TCursor both recognise LF, CR and CR LF, either
 * as single bytes (ANSI, UTF-8) or as two-byte UTF-16 units in either order. TextOf and Decodes
 * decode a span only when it is shown or converted.
 */
#include "merge/mergetext.h"

#include "common/textlines.h"
#include "diff/utf8lines.h"
#include "text/asciiscan.h"
#include "text/filebytes.h"
#include "text/linebreaks.h"

#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr qsizetype kStride = 32;

// Compares addresses with the encoding singletons; any other detected encoding counts as ANSI.
TCodec CodecOf(const TEncoding* encoding) {
  if (encoding == &TEncoding::UTF8()) return cdUtf8;
  if (encoding == &TEncoding::Unicode()) return cdUtf16LE;
  if (encoding == &TEncoding::BigEndianUnicode()) return cdUtf16BE;
  return cdAnsi;
}

// Any codec other than cdUtf16BE is read little-endian.
char16_t UnitAt(const char* p, TCodec codec) {
  return codec == cdUtf16BE ? qFromBigEndian<char16_t>(p) : qFromLittleEndian<char16_t>(p);
}

}  // namespace

bool IsSevenBitBytes(QByteArrayView bytes) {
  return AsciiRunLength(reinterpret_cast<const uchar*>(bytes.data()), bytes.size()) == bytes.size();
}

bool IsWellFormedUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // Only hasError matters; the decoded text itself is discarded.
  const QString text = decoder.decode(bytes);  // decodes only once converted
  return !decoder.hasError();
}

TMergeText::TMergeText(QByteArray bytes, QString name)
    : FBytes(std::move(bytes)), FName(std::move(name)), FEncoding(DetectEncodingOfBytes(FBytes)) {
  FCodec = CodecOf(FEncoding.Encoding);
  // Text() skips this many bytes, so every span is an offset into the bytes after the BOM.
  FBomSize = FEncoding.HasBOM ? FEncoding.Encoding->GetPreamble().size() : 0;
  // An empty file counts as 7-bit, so it is no encoding change against either byte codec.
  FSevenBit = !FEncoding.HasBOM && (FBytes.isEmpty() || FEncoding.Name == QLatin1String("ANSI/ASCII"));
  // When no CR exists, LineAt skips the CR search in byte texts.
  FHasCR = Text().contains('\r');
  TCursor cursor(*this);
  // An empty text has no lines and no checkpoints. For "a\n", the one line ends at offset 2, the
  // size, so a final break adds no empty extra line.
  for (qsizetype offset = 0; offset < Text().size(); ++FCount) {
    if (FCount % kStride == 0) FCheckpoints.push_back(offset);
    offset = cursor.Next().BreakEnd;
  }
  // Only a last line can lack a break: the first line has one unless it is the only line.
  if (FCount > 0 && Line(0).HasBreak()) FFirstBreak = BreakKind(Line(0));
}

TMergeText TMergeText::Load(const QString& path) { return TMergeText(ReadFileBytes(path), path); }

TLineSpan TMergeText::LineAt(qsizetype offset) const {
  const QByteArrayView text = Text();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + offset;
  if (FCodec == cdUtf16LE || FCodec == cdUtf16BE) {
    // A trailing odd byte belongs to the last line.
    for (; end - p >= 2; p += 2) {
      const char16_t unit = UnitAt(p, FCodec);
      if (unit != u'\n' && unit != u'\r') continue;
      // CR followed by LF is one 4-byte break; a lone CR or LF takes 2 bytes.
      const bool crLf = unit == u'\r' && end - p >= 4 && UnitAt(p + 2, FCodec) == u'\n';
      return {offset, p - begin, p - begin + (crLf ? 4 : 2)};
    }
    return {offset, text.size(), text.size()};
  }
  // The first LF bounds the CR search, since an earlier CR ends the line first. For "a\rb\n", the
  // CR at 1 gives {0, 1, 2} because 'b' follows it.
  const char* lf = textlines::Find(p, end, '\n');
  const char* cr = FHasCR ? textlines::Find(p, lf, '\r') : lf;
  if (cr != lf) return {offset, cr - begin, cr - begin + (cr + 1 != end && cr[1] == '\n' ? 2 : 1)};
  return {offset, lf - begin, lf == end ? text.size() : lf - begin + 1};
}

TLineBreak TMergeText::BreakKind(const TLineSpan& span) const {
  const qsizetype unit = FCodec == cdUtf16LE || FCodec == cdUtf16BE ? 2 : 1;
  // The break's length alone identifies CR LF as two units; otherwise its single unit says CR or
  // LF.
  if (span.BreakEnd - span.End == 2 * unit) return lbCRLF;
  const char* const at = Text().data() + span.End;
  return (unit == 2 ? UnitAt(at, FCodec) : char16_t(uchar(*at))) == u'\r' ? lbCR : lbLF;
}

TLineSpan TMergeText::Line(qsizetype index) const {
  // index must be below LineCount.
  qsizetype offset = FCheckpoints[index / kStride];
  for (qsizetype k = index % kStride; k > 0; --k) offset = LineAt(offset).BreakEnd;
  return LineAt(offset);
}

QString TMergeText::TextOf(const TLineSpan& span) const {
  const QByteArrayView bytes = Text().sliced(span.Begin, span.End - span.Begin);
  switch (FCodec) {
    case cdAnsi: return TEncoding::ANSI().Decode(bytes, FName);
    case cdUtf8: return Utf16Of(bytes);  // a byte-order mark inside a text is a character
    default: {
      // Units are copied as they are, so an unpaired surrogate remains; an odd trailing byte
      // becomes U+FFFD.
      QString text(bytes.size() / 2, Qt::Uninitialized);
      for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(UnitAt(bytes.data() + 2 * i, FCodec));
      if (bytes.size() % 2 != 0) text.append(QChar::ReplacementCharacter);
      return text;
    }
  }
}

TMergeText::TCursor::TCursor(const TMergeText& text, qsizetype offset) : FText(text), FOffset(offset) {
  const QByteArrayView bytes = text.Text();
  // Only byte codecs use the scanner; UTF-16 cursors step with LineAt.
  if (text.FCodec == cdAnsi || text.FCodec == cdUtf8) FScanner.emplace(bytes.data() + offset, bytes.data() + bytes.size());
}

bool TMergeText::Decodes(const TLineSpan& span) const {
  const QByteArrayView characters = Text().sliced(span.Begin, span.End - span.Begin);
  switch (FCodec) {
    case cdAnsi: return true;
    // The 7-bit test comes first, so plain ASCII lines never reach the decoder.
    case cdUtf8: return IsSevenBitBytes(characters) || IsWellFormedUtf8(characters);
    // A line of odd length never decodes; an even one must give units the UTF-16 encoder accepts.
    default: return characters.size() % 2 == 0 && TEncoding::Unicode().CanEncode(TextOf(span));
  }
}

TLineSpan TMergeText::TCursor::Next() {
  if (!FScanner) {
    const TLineSpan span = FText.LineAt(FOffset);
    FOffset = span.BreakEnd;
    return span;
  }
  const QByteArrayView bytes = FText.Text();
  const auto [begin, end] = FScanner->Next();
  const qsizetype lineEnd = end - bytes.data();
  qsizetype breakEnd = lineEnd;
  // At the end of the text there is no break; otherwise CR LF takes two bytes and a lone CR or LF
  // one.
  if (lineEnd < bytes.size()) breakEnd += bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n' ? 2 : 1;
  return {begin - bytes.data(), lineEnd, breakEnd};
}

// Loads in the order LOCAL, BASE, REMOTE; an error in one stops those after it.
TMergeTexts LoadMergeTexts(const QString& local, const QString& base, const QString& remote) {
  TMergeTexts texts;
  texts[msLocal] = std::make_shared<const TMergeText>(TMergeText::Load(local));
  texts[msBase] = std::make_shared<const TMergeText>(TMergeText::Load(base));
  texts[msRemote] = std::make_shared<const TMergeText>(TMergeText::Load(remote));
  return texts;
}
