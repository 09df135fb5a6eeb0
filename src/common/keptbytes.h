#pragma once
// Bytes of a UTF-8 text that do not decode are kept: each one stands in the text for itself as a
// code unit that no valid text gives, a lone low surrogate U+DC80..U+DCFF ("surrogate escape"),
// so that a line stays a string, compares unequal to any other byte or character, and is written
// back as the same byte. A unit of that range right after a high surrogate is the second half of
// a character, not a kept byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

namespace keptbytes {

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline char16_t UnitOf(uchar byte) { return char16_t(0xDC00 + byte); }
inline uchar ByteOf(char16_t unit) { return uchar(unit - 0xDC00); }

// The unit at i stands for a kept byte.
inline bool IsKeptByte(QStringView text, qsizetype i) {
  const char16_t unit = text[i].unicode();
  return unit >= 0xDC80 && unit <= 0xDCFF && !(i > 0 && IsHighSurrogate(text[i - 1].unicode()));
}

// The text holds a surrogate unit, paired or not: only then may it hold a kept byte.
inline bool HasSurrogate(QStringView text) {
  for (QChar c : text)
    if (c.isSurrogate()) return true;
  return false;
}

// The length of the well-formed UTF-8 sequence at p (no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0 when the byte there starts none.
inline int SequenceLength(const uchar* p, const uchar* end) {
  const uchar lead = *p;
  if (lead < 0x80) return 1;
  int more = 0;
  uchar low = 0x80, high = 0xBF;  // the range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (end - p <= more) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (int k = 2; k <= more; ++k)
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  return more + 1;
}

// Decodes UTF-8; each byte that belongs to no well-formed sequence becomes its kept-byte unit.
// A byte-order mark in the text is a character like any other.
inline QString DecodeUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString text = decoder.decode(bytes);
  if (!decoder.hasError()) return text;
  // Valid stretches are decoded whole, each keeping a byte-order mark at its start; the bytes
  // between them one by one.
  text.clear();
  text.reserve(bytes.size());
  const auto* const begin = reinterpret_cast<const uchar*>(bytes.data());
  const auto* const end = begin + bytes.size();
  const uchar* stretch = begin;
  const auto decodeStretch = [&](const uchar* stop) {
    text += decoder.decode(QByteArrayView(stretch, stop - stretch));
  };
  for (const uchar* p = begin; p != end;) {
    const int length = SequenceLength(p, end);
    if (length > 0) {
      p += length;
      continue;
    }
    decodeStretch(p);
    text += QChar(UnitOf(*p));
    stretch = ++p;
  }
  decodeStretch(end);
  return text;
}

// Encodes as UTF-8; a kept byte is written as itself, any other surrogate without its partner as
// the replacement given (it has no UTF-8 form).
inline QByteArray EncodeUtf8(QStringView text, char loneSurrogate = '?') {
  if (!HasSurrogate(text)) return text.toUtf8();
  QByteArray bytes;
  bytes.reserve(text.size() * 3);
  qsizetype stretch = 0;  // units from here on are written by the library
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1].unicode())) {
      ++i;
      continue;
    }
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) continue;
    bytes += text.sliced(stretch, i - stretch).toUtf8();
    bytes += IsKeptByte(text, i) ? char(ByteOf(unit)) : loneSurrogate;
    stretch = i + 1;
  }
  bytes += text.sliced(stretch).toUtf8();
  return bytes;
}

// The text with each kept byte written as a mark that names it ("\xE9"), for output without
// colours.
inline QString MarkKeptBytes(const QString& text) {
  if (!HasSurrogate(text)) return text;
  QString marked;
  marked.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A kept byte is 0x80 or above: always two digits.
    if (IsKeptByte(text, i)) marked += QStringLiteral("\\x") + QString::number(ByteOf(text[i].unicode()), 16).toUpper();
    else marked += text[i];
  }
  return marked;
}

}  // namespace keptbytes
