/*
 * Chooses the merged file's encoding from the three texts and writes the merged file's bytes to a
 * sink through a buffer. MergedEncoding compares LOCAL and REMOTE with BASE using SameFormat.
 * TMergedWriter then takes runs of side lines (Lines), typed lines (EditedLine) and markers
 * (Marker), each framed by BeginLine and EndLine. Those two share FPending and FEndsWithCR to add
 * a missing break, or an extra CR, between one line and the next. Every byte goes through Append
 * into FBuffer, so Finish must come last or the tail never reaches the sink.
 */
#include "merge/mergeoutput.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"


namespace {

// Flushed to the sink whenever this much has gathered; a longer run of lines goes straight to it.
constexpr qsizetype kBufferBytes = 1 << 20;

// Any codec other than the three named falls to ANSI, so cdAnsi needs no case of its own.
const TEncoding& EncoderOf(TCodec codec) {
  switch (codec) {
    case cdUtf8: return TEncoding::UTF8();
    case cdUtf16LE: return TEncoding::Unicode();
    case cdUtf16BE: return TEncoding::BigEndianUnicode();
    default: return TEncoding::ANSI();
  }
}

// Both store 7-bit characters as the same single bytes, which is why 7-bit text counts as either.
bool IsByteCodec(TCodec codec) { return codec == cdAnsi || codec == cdUtf8; }

// Turns UTF-16 of one byte order into the other; a trailing odd byte stays in place because the
// loop stops when fewer than two bytes remain.
QByteArray Swapped(QByteArrayView units) {
  QByteArray bytes = units.toByteArray();
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

}  // namespace

namespace {

// Two texts are in the same encoding with the same byte-order mark; 7-bit text is in either
// byte encoding.
bool SameFormat(const TMergeText& a, const TMergeText& b) {
  // Gaining or losing a BOM is a change even when the codec stays the same.
  if (a.Encoding().HasBOM != b.Encoding().HasBOM) return false;
  return a.Codec() == b.Codec() || (a.IsSevenBit() && IsByteCodec(b.Codec())) ||
         (b.IsSevenBit() && IsByteCodec(a.Codec()));
}

}  // namespace

TMergeEncoding MergedEncoding(const TMergeTexts& texts) {
  const bool localChanged = !SameFormat(*texts[msLocal], *texts[msBase]);
  const bool remoteChanged = !SameFormat(*texts[msRemote], *texts[msBase]);
  // REMOTE's format is taken only when REMOTE alone differs from BASE; in every other case,
  // including both changed, LOCAL's is taken.
  const TMergeText& taken = *texts[remoteChanged && !localChanged ? msRemote : msLocal];
  TMergeEncoding encoding{taken.Codec(), taken.Encoding().HasBOM, lbLF};
  // Both sides changing to the same format is no conflict.
  encoding.Conflict = localChanged && remoteChanged && !SameFormat(*texts[msLocal], *texts[msRemote]);
  // The first of REMOTE and BASE that is not 7-bit decides: UTF-8 there raises the codec to UTF-8,
  // anything else keeps it. For example, LOCAL and REMOTE 7-bit ANSI with BASE holding non-ASCII
  // UTF-8 gives cdUtf8.
  if (taken.IsSevenBit()) {
    for (const TMergeSide side : {msRemote, msBase}) {
      if (texts[side]->IsSevenBit()) continue;
      if (texts[side]->Codec() == cdUtf8) encoding.Codec = cdUtf8;
      break;
    }
  }
  // If no side has a break at all, the lbLF from the initialiser stays.
  for (const TMergeSide side : {msLocal, msRemote, msBase}) {
    if (texts[side]->FirstBreak() < 0) continue;
    encoding.Break = TLineBreak(texts[side]->FirstBreak());
    break;
  }
  return encoding;
}

TMergedWriter::TMergedWriter(const TMergeTexts& texts, const TMergeEncoding& encoding, TByteSink sink)
    : FTexts(texts), FEncoding(encoding), FEncoder(EncoderOf(encoding.Codec)), FSink(std::move(sink)) {
  // Each break is encoded once in the merged encoding, so BeginLine and EndLine only append bytes.
  for (const TLineBreak lineBreak : {lbCRLF, lbLF, lbCR}) FBreaks[lineBreak] = FEncoder.Encode(LineBreakText(lineBreak));
  if (encoding.HasBOM) Append(FEncoder.GetPreamble());
}

TMergedWriter::~TMergedWriter() = default;

// Whether a line is empty and ends in LF: written after a lone CR, the two would read as one break.
bool IsEmptyLfLine(const TMergeText& text, const TLineSpan& span) {
  return span.Begin == span.End && span.HasBreak() && text.BreakKind(span) == lbLF;
}

void TMergedWriter::Lines(TMergeSide side, qint32 start, qint32 count) {
  if (count <= 0) return;
  const TMergeText& text = *FTexts[side];
  const TLineSpan first = text.Line(start);
  // Here the bytes are already valid in the merged encoding, so the whole run, inner breaks
  // included, goes out as one slice.
  if (text.Codec() == FEncoding.Codec || (text.IsSevenBit() && IsByteCodec(FEncoding.Codec))) {
    const TLineSpan last = count == 1 ? first : text.Line(start + count - 1);
    BeginLine(IsEmptyLfLine(text, first));
    Append(text.Text().sliced(first.Begin, last.BreakEnd - first.Begin));
    // write is false because the slice already holds the last line's break; EndLine only records
    // whether a break is pending or a lone CR ended the run.
    EndLine(last.HasBreak() ? text.BreakKind(last) : -1, false);
    return;
  }
  // The cursor walks from the first line onward instead of finding each line again from a
  // checkpoint.
  TMergeText::TCursor cursor(text, first.Begin);
  for (qint32 line = start; line < start + count; ++line) ConvertedLine(text, cursor.Next(), line);
}

void TMergedWriter::ConvertedLine(const TMergeText& text, const TLineSpan& span, qint32 line) {
  BeginLine(IsEmptyLfLine(text, span));
  const QByteArrayView characters = text.Text().sliced(span.Begin, span.End - span.Begin);
  // Reaching here means the codecs differ. When both are UTF-16, they must be of opposite byte
  // orders, which is why a swap is enough.
  const bool bytes = IsByteCodec(text.Codec()) && IsByteCodec(FEncoding.Codec);
  if (bytes && IsSevenBitBytes(characters)) {
    Append(characters);
  } else if (!IsByteCodec(text.Codec()) && !IsByteCodec(FEncoding.Codec)) {
    Append(Swapped(characters));  // UTF-16 of the other byte order, whatever it holds
  } else {
    const QString decoded = text.TextOf(span);
    const bool decodes = text.Decodes(span);
    if (decodes && FEncoder.CanEncode(decoded)) {
      Append(FEncoder.Encode(decoded));
    } else if (bytes && !decodes) {
      Append(characters);  // bytes that do not decode are kept as they are
    } else {
      // Line numbers in the message are 1-based; the merged file is named by LOCAL's name.
      throw EVarnoqueError(
          FormatText(Translate(QStringLiteral("Line %d of \"%s\" cannot be written in the encoding of \"%s\".")),
                     {qlonglong(line) + 1, DisplayPath(text.Name()), DisplayPath(FTexts[msLocal]->Name())}));
    }
  }
  EndLine(span.HasBreak() ? text.BreakKind(span) : -1);
}

void TMergedWriter::EditedLine(const QString& text, int lineBreak, qsizetype mergedLine) {
  // A typed empty line ending in LF can follow a lone CR just as a side line can.
  BeginLine(text.isEmpty() && lineBreak == lbLF);
  if (!FEncoder.CanEncode(text))
    throw EVarnoqueError(
        FormatText(Translate(QStringLiteral("The merged line %d cannot be written in the encoding of \"%s\".")),
                   {qlonglong(mergedLine) + 1, DisplayPath(FTexts[msLocal]->Name())}));
  Append(FEncoder.Encode(text));
  EndLine(lineBreak);
}

void TMergedWriter::Marker(const char* marker, const QString* label) {
  BeginLine(false);
  // The marker is built as text and then encoded, so UTF-16 output gets UTF-16 markers.
  QString line = QString::fromLatin1(marker);
  if (label) line += QLatin1Char(' ') + *label;
  Append(FEncoder.Encode(line));
  EndLine(FEncoding.Break);
}

// Must be called after the last line. A pending break is never written here, so a last line
// without a break stays without one.
void TMergedWriter::Finish() {
  if (!FBuffer.isEmpty()) FSink(FBuffer);
  FBuffer.clear();
}

void TMergedWriter::Append(QByteArrayView bytes) {
  // With the 1 MiB limit: if 900 KiB are buffered and 200 KiB arrive, the buffer is flushed and
  // the 200 KiB start a new one. A 2 MiB run is handed to the sink straight after the flush, so
  // the order of bytes is kept.
  if (FBuffer.size() + bytes.size() > kBufferBytes) {
    if (!FBuffer.isEmpty()) FSink(FBuffer);
    FBuffer.resize(0);
    if (bytes.size() >= kBufferBytes) {
      FSink(bytes);
      return;
    }
  }
  FBuffer.append(bytes);
}

void TMergedWriter::BeginLine(bool emptyLfLine) {
  // The line before had no break but another line follows, so it gets the merged file's break now.
  if (FPending) EndLine(FEncoding.Break);
  // The empty line's break becomes CR LF instead.
  if (FEndsWithCR && emptyLfLine) Append(FBreaks[lbCR]);
}

void TMergedWriter::EndLine(int lineBreak, bool write) {
  // -1 means the line has no break, which leaves the break pending for BeginLine.
  FPending = lineBreak < 0;
  FEndsWithCR = lineBreak == lbCR;
  if (write && lineBreak >= 0) Append(FBreaks[lineBreak]);
}
