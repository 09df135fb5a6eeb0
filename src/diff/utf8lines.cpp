#include "diff/utf8lines.h"

#include "common/keptbytes.h"

TUtf8Lines::TUtf8Lines(QByteArray text)
    : FText(std::move(text)),
      FCount(CountLines(FText.cbegin(), FText.cend())),
      FHasCR(FText.contains('\r')) {}

QByteArrayView TUtf8Lines::LineStartingAt(qsizetype offset) const {
  const char* const begin = FText.cbegin() + offset;
  // Without CR the next LF ends the line; with CR a line is searched byte by byte, since the next
  // CR or LF alone may lie far beyond it.
  const char* end = FHasCR ? begin : textlines::Find(begin, FText.cend(), '\n');
  if (FHasCR)
    while (end != FText.cend() && *end != '\n' && *end != '\r') ++end;
  return {begin, end - begin};
}

TUtf8Lines::TCursor::TCursor(const TUtf8Lines& lines) : FScanner(lines.FText.cbegin(), lines.FText.cend()) {}

QString Utf16Of(QByteArrayView line) { return keptbytes::DecodeUtf8(line); }
