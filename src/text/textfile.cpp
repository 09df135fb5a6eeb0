// Detecting a file's encoding, loading it into lines and writing a side back.
#include "text/textfile.h"

#include "common/keptbytes.h"
#include "common/textlines.h"
#include "text/asciiscan.h"
#include "text/filebytes.h"
#include "text/filewriter.h"

#include <QHashFunctions>

namespace {

// Lines are encoded and written in pieces of about this many characters, so that a large side
// is never held a second time, whole, in encoded form.
constexpr qsizetype WriteChunkChars = 1 << 20;

TDetectedEncoding Detected(const TEncoding& encoding, bool hasBOM, const char* name) {
  return {&encoding, hasBOM, QString::fromLatin1(name)};
}

// A line of a block: it holds a reference to the whole block (which lives while any of its lines
// does) and is never written in place while it shares it. The character after the line must be
// its terminating zero, as every string's is.
QString LineOfBlock(QString::DataPointer& block, const char16_t* begin, qsizetype size) {
  if (size == 0) return QString(reinterpret_cast<const QChar*>(begin), 0);
  block.d_ptr()->ref();
  return QString(QString::DataPointer(block.d_ptr(), const_cast<char16_t*>(begin), size));
}

// Lines as a loader finds them, each with the break that ends it.
struct TFoundLines {
  QStringList Lines;
  QByteArray Breaks;
  void Reserve(qsizetype count) {
    Lines.reserve(count);
    Breaks.reserve(count);
  }
  TSideText Text() { return TSideText(std::move(Lines), std::move(Breaks)); }
};

// Appends the lines of a text as lines of one block: the text itself, the first break character
// after each line overwritten by the line's terminating zero. A line costs no memory block of its
// own.
void AppendBlockLines(QString text, TFoundLines& found) {
  if (text.isEmpty()) return;
  auto* const start = reinterpret_cast<char16_t*>(text.data());  // a text of its own: nothing is copied
  char16_t* const end = start + text.size();
  ForEachLine(start, end, [&](const char16_t* begin, const char16_t* lineEnd) {
    found.Lines.append(LineOfBlock(text.data_ptr(), begin, lineEnd - begin));
    found.Breaks.append(char(BreakAt<char16_t>(lineEnd, end)));
    if (lineEnd != end) start[lineEnd - start] = u'\0';
  });
}

// Where the block that starts at p ends: after the first line break at or beyond p + blockBytes.
const char* BlockEnd(const char* p, const char* end, qsizetype blockBytes) {
  if (end - p <= blockBytes) return end;
  const char* lf = textlines::Find(p + blockBytes, end, '\n');
  const char* cr = textlines::Find(p + blockBytes, lf, '\r');
  if (cr == lf) return lf == end ? end : lf + 1;
  return cr + (cr + 1 != end && cr[1] == '\n' ? 2 : 1);
}

// 7-bit text is decoded in blocks of this size, so no decoded copy of the whole text is needed.
constexpr qsizetype kLineBlockBytes = 8 << 20;

// Lines that share the text they were split from instead of holding copies of their own.
TSideText SplitLineViews(const QString& text) {
  TFoundLines found;
  const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
  const auto* end = begin + text.size();
  found.Reserve(CountLines(begin, end));
  ForEachLine(begin, end, [&found, end](const char16_t* lineBegin, const char16_t* lineEnd) {
    found.Lines.append(QString::fromRawData(reinterpret_cast<const QChar*>(lineBegin), lineEnd - lineBegin));
    found.Breaks.append(char(BreakAt(lineEnd, end)));
  });
  return found.Text();
}

// 7-bit text becomes its lines straight from the bytes, block by block, without a decoded copy of
// the whole text in between.
TFoundLines SplitAsciiText(QByteArrayView bytes, qsizetype blockBytes) {
  if (blockBytes <= 0) blockBytes = kLineBlockBytes;
  TFoundLines found;
  const char* const end = bytes.data() + bytes.size();
  found.Reserve(CountLines(bytes.data(), end));
  for (const char* p = bytes.data(); p != end;) {
    const char* blockEnd = BlockEnd(p, end, blockBytes);
    // A block ends after a whole line break (a CR LF is never split), or at the end of the text.
    AppendBlockLines(QString::fromLatin1(p, blockEnd - p), found);
    p = blockEnd;
  }
  return found;
}

// How much of a text is UTF-8: its multi-byte characters, and the bytes that belong to none.
struct TUtf8Census {
  qsizetype MultiByte = 0;
  qsizetype Invalid = 0;
};

TUtf8Census CountUtf8(QByteArrayView bytes) {
  TUtf8Census census;
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p != end) {
    if (*p < 0x80) {
      p += AsciiRunLength(p, end - p);
      continue;
    }
    const int length = keptbytes::SequenceLength(p, end);
    if (length == 0) {
      ++census.Invalid;
      ++p;
    } else {
      ++census.MultiByte;
      p += length;
    }
  }
  return census;
}

}  // namespace

TDetectedEncoding DetectEncodingOfBytes(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return Detected(TEncoding::UTF8(), true, "UTF-8 with BOM");
  if (bytes.startsWith("\xFF\xFE"))
    return Detected(TEncoding::Unicode(), true, "UTF-16 LE with BOM");
  if (bytes.startsWith("\xFE\xFF"))
    return Detected(TEncoding::BigEndianUnicode(), true, "UTF-16 BE with BOM");
  const auto* data = reinterpret_cast<const uchar*>(bytes.data());
  const qint64 ascii = AsciiRunLength(data, bytes.size());
  if (!bytes.isEmpty() && ascii == bytes.size())
    return Detected(TEncoding::ANSI(), false, "ANSI/ASCII");
  // UTF-8 apart from a few stray bytes (kept as they are) is UTF-8: at least as many well-formed
  // multi-byte characters as bytes that belong to none. A text without any multi-byte character,
  // or with more stray bytes than characters (a single-byte text, a binary file), is ANSI.
  // The 7-bit run holds no multi-byte sequence, so the count may start after it.
  const TUtf8Census census = CountUtf8(bytes.sliced(ascii));
  if (census.MultiByte > 0 && census.Invalid <= census.MultiByte)
    return Detected(TEncoding::UTF8(), false, "UTF-8");
  return Detected(TEncoding::ANSI(), false, "ANSI");
}

TDetectedEncoding DetectEncoding(const QString& path) {
  return DetectEncodingOfBytes(ReadFileBytes(path));
}

TTextFormat LoadTextFile(const QString& path, TSideText& text, QString* storage) {
  // One read serves both the detection and the decoding.
  QByteArray bytes = ReadFileBytes(path);
  const TDetectedEncoding detected = DetectEncodingOfBytes(bytes);
  const bool ascii = detected.Name == QLatin1String("ANSI/ASCII");
  if (ascii && !storage) {
    text = SplitAsciiText(bytes, 0).Text();
    return {detected, text.Style()};
  }
  const qsizetype bomSize = detected.HasBOM ? detected.Encoding->GetPreamble().size() : 0;
  // 7-bit bytes are the same characters in every one of the encodings: no table is needed.
  QString decoded = ascii ? QString::fromLatin1(bytes)
                          : detected.Encoding->Decode(QByteArrayView(bytes).sliced(bomSize), path);
  bytes.clear();
  if (storage) {
    text = SplitLineViews(decoded);
    storage->swap(decoded);
  } else {
    TFoundLines found;
    const auto* units = reinterpret_cast<const char16_t*>(decoded.utf16());
    found.Reserve(CountLines(units, units + decoded.size()));
    AppendBlockLines(std::move(decoded), found);
    text = found.Text();
  }
  return {detected, text.Style()};
}

quint64 ContentDigest(QByteArrayView bytes) { return quint64(qHash(bytes, size_t(0x5eed))) ^ quint64(bytes.size()); }

TUtf8Text LoadTextFileAsUtf8(const QString& path, const TReadProgress& progress) {
  QByteArray bytes = ReadFileBytes(path, -1, progress);
  const quint64 digest = ContentDigest(bytes);
  const TDetectedEncoding detected = DetectEncodingOfBytes(bytes);
  const qsizetype bomSize = detected.HasBOM ? detected.Encoding->GetPreamble().size() : 0;
  const bool ascii = detected.Name == QLatin1String("ANSI/ASCII");
  if (detected.Encoding == &TEncoding::UTF8()) {
    // Bytes that do not decode stay as they are: they decode to their kept-byte units.
    bytes.remove(0, bomSize);  // moves the start, not the bytes
  } else if (!ascii) {
    bytes = detected.Encoding->Decode(QByteArrayView(bytes).sliced(bomSize), path).toUtf8();
  }
  const TLineBreakStyle lineBreaks = DetectLineBreakStyle(bytes.cbegin(), bytes.cend());
  return {std::move(bytes), {detected, lineBreaks}, digest};
}

QStringList SplitLines(QStringView text) { return SplitTextLines(text); }

TSideText SplitSideText(QStringView text) {
  TFoundLines found;
  const char16_t* const begin = text.utf16();
  const char16_t* const end = begin + text.size();
  found.Reserve(CountLines(begin, end));
  ForEachLine(begin, end, [&found, end](const char16_t* lineBegin, const char16_t* lineEnd) {
    found.Lines.append(QString(reinterpret_cast<const QChar*>(lineBegin), lineEnd - lineBegin));
    found.Breaks.append(char(BreakAt(lineEnd, end)));
  });
  return found.Text();
}

QStringList SplitAsciiLines(QByteArrayView bytes, qsizetype blockBytes) {
  return SplitAsciiText(bytes, blockBytes).Lines;
}

void WriteFileBytes(const QString& path, QByteArrayView bytes) {
  WriteFileKeepingProperties(path, [bytes](const TWriteSink& write) { write(bytes); });
}

bool WritesFinalBreak(const QStringList& lines, const TLineBreakStyle& lineBreaks) {
  return lineBreaks.FinalBreak || (!lines.isEmpty() && lines.last().isEmpty());
}

void WriteTextFile(const QString& path, const TSideText& text, const TEncoding& encoder) {
  WriteFileKeepingProperties(path, [&text, &encoder](const TWriteSink& write) {
    write(encoder.GetPreamble());
    const QStringList& lines = text.Lines();
    QString chunk;
    chunk.reserve(WriteChunkChars + 1024);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      chunk.append(lines[i]);
      chunk.append(LineBreakText(text.BreakOf(i)));
      if (chunk.size() < WriteChunkChars) continue;
      write(encoder.Encode(chunk));
      chunk.resize(0);
    }
    write(encoder.Encode(chunk));
  });
}
