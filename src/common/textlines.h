#pragma once
// Text to lines: a line ends at CR LF, a lone LF or a lone CR; a final line break adds no empty
// line. Shared by the translation table reader, the text file loader and the diff engine.

#include <QStringList>
#include <QStringView>

#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace textlines {
// The first code unit c at or after p (end when there is none), by the library's vectorised searches.
inline const char* Find(const char* p, const char* end, char c) {
  const void* found = std::memchr(p, c, size_t(end - p));
  return found ? static_cast<const char*>(found) : end;
}
inline const char16_t* Find(const char16_t* p, const char16_t* end, char16_t c) {
  const qsizetype found = QStringView(p, end - p).indexOf(QChar(c));
  return found < 0 ? end : p + found;
}

// Bit i is set when byte i of the (at most) 64 bytes from p on is a CR or an LF.
inline quint64 BreakMask(const char* p, const char* end) {
  char tail[64];
  if (end - p < 64) {
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, p, size_t(end - p));
    p = tail;
  }
  quint64 mask = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const int bits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    mask |= quint64(quint16(bits)) << (16 * k);
  }
#else
  for (int i = 0; i < 64; ++i) mask |= quint64(p[i] == '\n' || p[i] == '\r') << i;
#endif
  return mask;
}
}  // namespace textlines

// The lines of a text of bytes, one after the other. The breaks of 64 bytes at a time are found as
// one bit mask, so a line costs a few instructions however short it is.
class TByteLineScanner {
public:
  TByteLineScanner(const char* begin, const char* end)
      : FText(begin), FSize(end - begin), FMask(FSize > 0 ? textlines::BreakMask(begin, end) : 0) {}

  bool AtEnd() const { return FLineStart == FSize; }

  // The next line, which must exist: where it starts and where it ends.
  std::pair<const char*, const char*> Next() {
    for (;;) {
      while (FMask != 0) {
        const qsizetype at = FBlock + __builtin_ctzll(FMask);
        FMask &= FMask - 1;
        if (at < FLineStart) continue;  // the LF of a CR LF
        const qsizetype start = FLineStart;
        const bool crLf = FText[at] == '\r' && at + 1 < FSize && FText[at + 1] == '\n';
        FLineStart = at + (crLf ? 2 : 1);
        return {FText + start, FText + at};
      }
      FBlock += 64;
      if (FBlock >= FSize) {  // the last line has no break
        const qsizetype start = FLineStart;
        FLineStart = FSize;
        return {FText + start, FText + FSize};
      }
      FMask = textlines::BreakMask(FText + FBlock, FText + FSize);
    }
  }

private:
  const char* FText;
  qsizetype FSize;
  qsizetype FBlock = 0;      // offset of the 64 bytes the mask covers
  quint64 FMask;             // their breaks not yet handed out
  qsizetype FLineStart = 0;  // offset of the next line
};

// Finds the lines of a text one after the other. Each break character is searched for once, so a
// text with only CR breaks (or with a single CR among LF breaks) costs no more than one with LF only.
template <class Char>
class TLineScanner {
public:
  TLineScanner(const Char* begin, const Char* end)
      : FEnd(end), FNextLF(textlines::Find(begin, end, Char('\n'))), FNextCR(textlines::Find(begin, end, Char('\r'))) {}

  // The line that starts at p (before the end): where it ends, and where the line after it starts.
  std::pair<const Char*, const Char*> Line(const Char* p) {
    if (FNextLF < p) FNextLF = textlines::Find(p, FEnd, Char('\n'));
    if (FNextCR < p) FNextCR = textlines::Find(p, FEnd, Char('\r'));
    if (FNextCR < FNextLF) {
      const Char* cr = FNextCR;
      return {cr, cr + 1 == FNextLF && FNextLF != FEnd ? cr + 2 : cr + 1};  // CR LF is one break
    }
    return {FNextLF, FNextLF == FEnd ? FEnd : FNextLF + 1};
  }

private:
  const Char* FEnd;
  const Char* FNextLF;  // the first LF at or after the last line asked for, or the end
  const Char* FNextCR;
};

// Calls lineFound(begin, end) for every line of the characters (UTF-16 code units or bytes).
template <class Char, class LineFound>
void ForEachLine(const Char* begin, const Char* end, LineFound lineFound) {
  TLineScanner<Char> scanner(begin, end);
  for (const Char* p = begin; p != end;) {
    const auto [lineEnd, next] = scanner.Line(p);
    lineFound(p, lineEnd);
    p = next;
  }
}

template <class LineFound>
void ForEachLine(const char* begin, const char* end, LineFound lineFound) {
  for (TByteLineScanner scanner(begin, end); !scanner.AtEnd();) {
    const auto [lineBegin, lineEnd] = scanner.Next();
    lineFound(lineBegin, lineEnd);
  }
}

// The number of lines ForEachLine finds.
template <class Char>
qsizetype CountLines(const Char* begin, const Char* end) {
  qsizetype count = 0;
  ForEachLine(begin, end, [&count](const Char*, const Char*) { ++count; });
  return count;
}

// Bytes without any CR have a line per LF, and one more when they do not end with one. The LFs are
// counted 16 at a time: each compare adds one to a byte lane that holds an LF, and the lanes are
// summed before they can overflow.
inline qsizetype CountLines(const char* begin, const char* end) {
  if (begin == end || textlines::Find(begin, end, '\r') != end) return CountLines<char>(begin, end);
  qsizetype count = end[-1] != '\n';
  const char* p = begin;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  for (; p != end; ++p) count += *p == '\n';
  return count;
}

inline QStringList SplitTextLines(QStringView text) {
  QStringList lines;
  lines.reserve(CountLines(text.utf16(), text.utf16() + text.size()));
  ForEachLine(text.utf16(), text.utf16() + text.size(), [&lines](const char16_t* begin, const char16_t* end) {
    lines.append(QString(reinterpret_cast<const QChar*>(begin), end - begin));
  });
  return lines;
}
