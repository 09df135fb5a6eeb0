#pragma once
// Text to lines: a line ends at CR LF, a lone LF or a lone CR; a final line break adds no empty
// line. Shared by the translation table reader and the text file loader (which links this library).

#include <QStringList>
#include <QStringView>

#include <cstring>
#include <utility>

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
}  // namespace textlines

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

// The number of lines ForEachLine finds.
template <class Char>
qsizetype CountLines(const Char* begin, const Char* end) {
  qsizetype count = 0;
  ForEachLine(begin, end, [&count](const Char*, const Char*) { ++count; });
  return count;
}

QStringList SplitTextLines(QStringView text);
