/*
 * Plain reference versions of the UTF-8, UTF-16 and line-break rules, with no shared state.
 * SequenceAt finds one well-formed UTF-8 character by asking DecodeUtf8Strict about ever longer
 * prefixes, and both DecodeUtf8Keeping and CountUtf8 walk the bytes with it. SplitLines and
 * LineBreaksOf use the same break rules and the same end-of-text rule, so the nth break belongs to
 * the nth line.
 */
#include "support/referencetext.h"

#include <algorithm>

namespace reference {

bool MatchesUtf8Pattern(QByteArrayView bytes) {
  bool seen = false;
  qsizetype i = 0;
  while (i < bytes.size()) {
    const uchar lead = uchar(bytes[i]);
    int more;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) more = 1;
    else if ((lead & 0xF0) == 0xE0) more = 2;
    else if ((lead & 0xF8) == 0xF0) more = 3;
    else return false;
    // The last continuation byte sits at i + more and must lie inside the bytes: for C3 A9 (size
    // 2), 0 + 1 < 2 passes, while a lone C3 fails.
    if (i + more >= bytes.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((uchar(bytes[i + k]) & 0xC0) != 0x80) return false;
    seen = true;
    i += more + 1;
  }
  // Pure 7-bit input, and empty input, give false.
  return seen;
}

namespace {
// The code point of the well-formed sequence at i and its length, or a length of 0.
std::pair<char32_t, int> SequenceAt(QByteArrayView bytes, qsizetype i) {
  // Only the shortest prefix that decodes can succeed, and it holds exactly one character: a valid
  // lead at length 1 is ASCII, and any other lead needs all of its bytes.
  const std::optional<QString> one = [&]() -> std::optional<QString> {
    for (int length = 1; length <= 4 && i + length <= bytes.size(); ++length) {
      const std::optional<QString> decoded = DecodeUtf8Strict(bytes.sliced(i, length));
      if (decoded && !decoded->isEmpty()) return decoded;
    }
    return std::nullopt;
  }();
  if (!one) return {0, 0};
  const char32_t code = one->size() == 2 ? QChar::surrogateToUcs4((*one)[0], (*one)[1]) : (*one)[0].unicode();
  // Strict decoding refuses overlong forms, so the byte length follows from the value: U+00E9
  // gives 2.
  return {code, code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4};
}
}  // namespace

QString DecodeUtf8Keeping(QByteArrayView bytes) {
  QString text;
  for (qsizetype i = 0; i < bytes.size();) {
    const auto [code, length] = SequenceAt(bytes, i);
    if (length == 0) {
      // For example, byte FF becomes U+DCFF. Only one byte is consumed, so the next byte may still
      // start a sequence.
      text.append(QChar(char16_t(0xDC00 + uchar(bytes[i]))));
      ++i;
      continue;
    }
    if (QChar::requiresSurrogates(code)) {
      text.append(QChar(QChar::highSurrogate(code)));
      text.append(QChar(QChar::lowSurrogate(code)));
    } else {
      text.append(QChar(char16_t(code)));
    }
    i += length;
  }
  return text;
}

TUtf8Count CountUtf8(QByteArrayView bytes) {
  TUtf8Count count;
  for (qsizetype i = 0; i < bytes.size();) {
    const int length = SequenceAt(bytes, i).second;
    if (length == 0) ++count.Stray;
    else if (length > 1) ++count.MultiByte;
    // A stray byte reports length 0 but must still move the walk on.
    i += std::max(length, 1);
  }
  return count;
}

std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes) {
  QString text;
  qsizetype i = 0;
  while (i < bytes.size()) {
    const uchar lead = uchar(bytes[i]);
    int more;
    char32_t code;
    if (lead < 0x80) more = 0, code = lead;
    else if (lead >= 0xC2 && lead <= 0xDF) more = 1, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) more = 2, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) more = 3, code = lead & 0x07;
    else return std::nullopt;
    // The more > 0 test lets a last ASCII byte through.
    if (i + more >= bytes.size() && more > 0) return std::nullopt;
    for (int k = 1; k <= more; ++k) {
      const uchar next = uchar(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // The smallest value for each length rejects overlong forms: E0 80 80 gives 0, which is below
    // 0x800.
    if (code < smallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    if (code >= 0x10000) {
      // U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
      text.append(QChar(char16_t(0xD800 + ((code - 0x10000) >> 10))));
      text.append(QChar(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF))));
    } else {
      text.append(QChar(char16_t(code)));
    }
    i += more + 1;
  }
  return text;
}

std::optional<QString> DecodeUtf16Strict(QByteArrayView bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  QString text;
  for (qsizetype i = 0; i < bytes.size(); i += 2) {
    const uchar first = uchar(bytes[i]), second = uchar(bytes[i + 1]);
    text.append(QChar(char16_t(bigEndian ? (first << 8) | second : (second << 8) | first)));
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A high surrogate followed by a low one is skipped as a pair. Any other surrogate is refused.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    else if (text[i].isSurrogate()) return std::nullopt;
  }
  return text;
}

QStringList SplitLines(const QString& text) {
  QStringList lines;
  QString current;
  bool open = false;  // a line has begun that no break has ended yet
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(current);
      current.clear();
      open = false;
      // CR LF is one break, not two.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current.append(c);
      open = true;
    }
  }
  // "a\n" gives ["a"] and "a\n\n" gives ["a", ""]. Text after the last break is still a line.
  if (open) lines.append(current);
  return lines;
}

QStringList LineBreaksOf(const QString& text) {
  QStringList breaks;
  bool open = false;  // a line has begun that no break has ended yet
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') {
      open = true;
      continue;
    }
    // Each break ends one line: the one begun, or an empty one.
    const bool crLf = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    breaks.append(crLf ? QStringLiteral("\r\n") : QString(c));
    if (crLf) ++i;
    open = false;
  }
  // The empty break keeps the count equal to that of SplitLines.
  if (open) breaks.append(QString());
  return breaks;
}

}  // namespace reference
