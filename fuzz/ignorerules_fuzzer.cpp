// Exclude patterns and .gitignore lines against the C library's fnmatch with FNM_PATHNAME, which
// matches '*', '?' and bracket expressions as the rules do: a pattern that holds a '/' against the
// whole path, one without against the last name. A .gitignore may come from anyone, so any line
// must also be matched in time proportional to its length times the path's.
//
// Input: a pattern, a 00 byte, a path, in a small alphabet of the characters that matter
// ("ab/.*?[]!^-\\", any other byte standing for one of them), so that the special cases come
// often. Patterns the two do not read alike are skipped: "**" (fnmatch has no such form), a
// trailing '/' (which makes a rule match folders only), a bracket that holds a '/' (undefined for
// fnmatch), "[." (a collating symbol to fnmatch), an escaped '/', a trailing lone backslash, a
// '[' that no ']' closes (git, and so the rules, match nothing with such a pattern; POSIX reads
// that '[' as a character), and lines the rules read as something else (a leading '!' or '#').

#include "folders/ignorerules.h"
#include "support/fuzzcheck.h"

#include <fnmatch.h>

namespace {

// Characters of the alphabet stand for themselves, any other byte for one of them.
QByteArray InAlphabet(QByteArrayView bytes) {
  static constexpr QByteArrayView kAlphabet("ab/.*?[]!^-\\");
  QByteArray text;
  for (char c : bytes) text += kAlphabet.contains(c) ? c : kAlphabet[uchar(c) % kAlphabet.size()];
  return text;
}

bool EndsInLoneBackslash(const QByteArray& pattern) {
  qsizetype count = 0;
  for (qsizetype i = pattern.size() - 1; i >= 0 && pattern[i] == '\\'; --i) ++count;
  return count % 2 == 1;
}

// A '[' outside a bracket that no ']' closes (a ']' right after "[", "[!" or "[^" is a member).
bool HasUnclosedBracket(const QByteArray& pattern) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
      continue;
    }
    if (pattern[i] != '[') continue;
    qsizetype k = i + 1;
    if (k < pattern.size() && (pattern[k] == '!' || pattern[k] == '^')) ++k;
    const qsizetype first = k;
    while (k < pattern.size() && (pattern[k] != ']' || k == first)) k += pattern[k] == '\\' ? 2 : 1;
    if (k >= pattern.size()) return true;
    i = k;
  }
  return false;
}

bool ComparableWithFnmatch(const QByteArray& pattern) {
  if (HasUnclosedBracket(pattern)) return false;
  if (pattern.isEmpty() || pattern.contains("**") || pattern.endsWith('/') || EndsInLoneBackslash(pattern)) return false;
  if (pattern.startsWith('!') || pattern.startsWith('#') || pattern.startsWith("\\!") || pattern.startsWith("\\#"))
    return false;
  // fnmatch reads "[." inside a bracket as the start of a collating symbol, lets no escaped '/'
  // match a '/', and matches nothing where an open bracket's range runs to the pattern's end.
  if (pattern.contains('[') && pattern.contains('/')) return false;
  return !pattern.contains("[.") && !pattern.contains("\\/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView input(data, qsizetype(size));
  const qsizetype split = input.indexOf('\0');
  if (split < 0) return 0;
  const QByteArray pattern = InAlphabet(input.first(split));
  const QByteArray path = InAlphabet(input.sliced(split + 1));
  if (path.isEmpty() || path.startsWith('/') || path.endsWith('/') || path.contains("//")) return 0;

  // Any line, any path: an answer, in time.
  const TIgnoreRules anyLine({pattern}, QByteArray());
  anyLine.Verdict(path, false);
  anyLine.Verdict(path, true);

  if (!ComparableWithFnmatch(pattern)) return 0;
  const bool anchored = pattern.contains('/');
  const QByteArray glob = anchored && pattern.startsWith('/') ? pattern.mid(1) : pattern;
  const QByteArray subject = anchored ? path : path.mid(path.lastIndexOf('/') + 1);
  const bool expected = ::fnmatch(glob.constData(), subject.constData(), FNM_PATHNAME) == 0;
  const bool matched = TIgnoreRules({pattern}, QByteArray()).Verdict(path, true) == ivExcluded;
  FUZZ_CHECK_MSG(matched == expected, QString::fromLatin1("pattern '%1', path '%2': fnmatch says %3")
                                          .arg(QString::fromLatin1(pattern), QString::fromLatin1(path),
                                               expected ? QStringLiteral("it matches") : QStringLiteral("it does not")));
  return 0;
}
