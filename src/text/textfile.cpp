// Detecting a file's encoding, loading it into lines and writing a side back.
#include "text/textfile.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "common/textlines.h"
#include "i18n/translations.h"
#include "text/asciiscan.h"
#include "text/filebytes.h"

#include <QSaveFile>

namespace {

// Lines are encoded and written in pieces of about this many characters, so that a large side
// is never held a second time, whole, in encoded form.
constexpr qsizetype WriteChunkChars = 1 << 20;

TDetectedEncoding Detected(const TEncoding& encoding, bool hasBOM, const char* name) {
  return {&encoding, hasBOM, QString::fromLatin1(name)};
}

[[noreturn]] void FailWriting(const QString& path, const QSaveFile& file) {
  throw EVarnoqueError(FormatText(Translate(QStringLiteral("Cannot write the file \"%s\": %s")),
                                  {DisplayPath(path), file.errorString()}));
}

void WriteAll(QSaveFile& file, const QString& path, QByteArrayView bytes) {
  // A write may take only part of the bytes (a full disk, a size limit); the rest is written
  // again until it goes through or the device reports why it cannot.
  while (!bytes.isEmpty()) {
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written <= 0) FailWriting(path, file);
    bytes = bytes.sliced(written);
  }
}

// A line of a block: it holds a reference to the whole block (which lives while any of its lines
// does) and is never written in place while it shares it. The character after the line must be
// its terminating zero, as every string's is.
QString LineOfBlock(QString::DataPointer& block, const char16_t* begin, qsizetype size) {
  if (size == 0) return QString(reinterpret_cast<const QChar*>(begin), 0);
  block.d_ptr()->ref();
  return QString(QString::DataPointer(block.d_ptr(), const_cast<char16_t*>(begin), size));
}

// Appends the lines of a text to the list as lines of one block: the text itself, the first break
// character after each line overwritten by the line's terminating zero. A line costs no memory
// block of its own.
void AppendBlockLines(QString text, QStringList& lines) {
  if (text.isEmpty()) return;
  auto* const start = reinterpret_cast<char16_t*>(text.data());  // a text of its own: nothing is copied
  char16_t* const end = start + text.size();
  ForEachLine(start, end, [&](const char16_t* begin, const char16_t* lineEnd) {
    lines.append(LineOfBlock(text.data_ptr(), begin, lineEnd - begin));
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

// Blocks stay below the size for which the heap maps memory of its own, so the memory of one
// comparison's blocks serves the next one's (see app/heapreserve.h).
constexpr qsizetype kLineBlockBytes = 8 << 20;

// Lines that share the text they were split from instead of holding copies of their own.
QStringList SplitLineViews(const QString& text) {
  QStringList lines;
  const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
  const auto* end = begin + text.size();
  lines.reserve(CountLines(begin, end));
  ForEachLine(begin, end, [&lines](const char16_t* lineBegin, const char16_t* lineEnd) {
    lines.append(QString::fromRawData(reinterpret_cast<const QChar*>(lineBegin), lineEnd - lineBegin));
  });
  return lines;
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
  // The 7-bit run holds no multi-byte sequence, so the test may start after it.
  if (IsValidUtf8(bytes.data() + ascii, bytes.size() - ascii))
    return Detected(TEncoding::UTF8(), false, "UTF-8");
  return Detected(TEncoding::ANSI(), false, "ANSI");
}

TDetectedEncoding DetectEncoding(const QString& path) {
  return DetectEncodingOfBytes(ReadFileBytes(path));
}

TTextFormat LoadTextFile(const QString& path, QStringList& lines, QString* storage) {
  // One read serves both the detection and the decoding.
  QByteArray bytes = ReadFileBytes(path);
  const TDetectedEncoding detected = DetectEncodingOfBytes(bytes);
  const bool ascii = detected.Name == QLatin1String("ANSI/ASCII");
  if (ascii && !storage) {
    QStringList loaded = SplitAsciiLines(bytes);
    lines.swap(loaded);
    return {detected, DetectLineBreakStyle(bytes.cbegin(), bytes.cend())};
  }
  const qsizetype bomSize = detected.HasBOM ? detected.Encoding->GetPreamble().size() : 0;
  // 7-bit bytes are the same characters in every one of the encodings: no table is needed.
  QString text = ascii ? QString::fromLatin1(bytes)
                       : detected.Encoding->Decode(QByteArrayView(bytes).sliced(bomSize), path);
  bytes.clear();
  const TLineBreakStyle lineBreaks = DetectLineBreakStyle(text);
  QStringList loaded;
  if (storage) {
    loaded = SplitLineViews(text);
  } else {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    loaded.reserve(CountLines(units, units + text.size()));
    AppendBlockLines(std::move(text), loaded);
  }
  lines.swap(loaded);
  if (storage) storage->swap(text);
  return {detected, lineBreaks};
}

TUtf8Text LoadTextFileAsUtf8(const QString& path) {
  QByteArray bytes = ReadFileBytes(path);
  const TDetectedEncoding detected = DetectEncodingOfBytes(bytes);
  const qsizetype bomSize = detected.HasBOM ? detected.Encoding->GetPreamble().size() : 0;
  const bool ascii = detected.Name == QLatin1String("ANSI/ASCII");
  if (detected.Encoding == &TEncoding::UTF8()) {
    TUTF8Encoding::CheckValid(QByteArrayView(bytes).sliced(bomSize), path);
    bytes.remove(0, bomSize);  // moves the start, not the bytes
  } else if (!ascii) {
    bytes = detected.Encoding->Decode(QByteArrayView(bytes).sliced(bomSize), path).toUtf8();
  }
  const TLineBreakStyle lineBreaks = DetectLineBreakStyle(bytes.cbegin(), bytes.cend());
  return {std::move(bytes), {detected, lineBreaks}};
}

QStringList SplitLines(QStringView text) { return SplitTextLines(text); }

// 7-bit text becomes its lines straight from the bytes, block by block, without a decoded copy of
// the whole text in between.
QStringList SplitAsciiLines(QByteArrayView bytes, qsizetype blockBytes) {
  if (blockBytes <= 0) blockBytes = kLineBlockBytes;
  QStringList lines;
  const char* const end = bytes.data() + bytes.size();
  lines.reserve(CountLines(bytes.data(), end));
  for (const char* p = bytes.data(); p != end;) {
    const char* blockEnd = BlockEnd(p, end, blockBytes);
    AppendBlockLines(QString::fromLatin1(p, blockEnd - p), lines);
    p = blockEnd;
  }
  return lines;
}

void WriteFileBytes(const QString& path, QByteArrayView bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) FailWriting(path, file);
  WriteAll(file, path, bytes);
  if (!file.flush() || !file.commit()) FailWriting(path, file);
}

bool WritesFinalBreak(const QStringList& lines, const TLineBreakStyle& lineBreaks) {
  return lineBreaks.FinalBreak || (!lines.isEmpty() && lines.last().isEmpty());
}

void WriteTextFile(const QString& path, const QStringList& lines, const TEncoding& encoder,
                   const TLineBreakStyle& lineBreaks) {
  // The previous file is replaced only once the new one is complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) FailWriting(path, file);
  WriteAll(file, path, encoder.GetPreamble());
  const QStringView lineBreak = LineBreakText(lineBreaks.Break);
  const bool finalBreak = WritesFinalBreak(lines, lineBreaks);
  QString chunk;
  chunk.reserve(WriteChunkChars + 1024);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    chunk.append(lines[i]);
    if (i + 1 < lines.size() || finalBreak) chunk.append(lineBreak);
    if (chunk.size() < WriteChunkChars) continue;
    WriteAll(file, path, encoder.Encode(chunk));
    chunk.resize(0);
  }
  WriteAll(file, path, encoder.Encode(chunk));
  // The last bytes may still sit in the buffer: a disk that is full fails their flush, and the
  // commit must not put the short file in place of the previous one.
  if (!file.flush() || !file.commit()) FailWriting(path, file);
}
