#include "folders/ignorerules.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kLargestIgnoreFile = 1 << 20;

enum TTokenKind : quint8 {
  tkChar,        // one character as it is
  tkAny,         // '?'
  tkClass,       // [...]
  tkStar,        // '*': any run of characters but '/'
  tkFolders,     // "**/": any number of whole folders, none included
  tkEverything,  // "**" at the end, after a '/': anything
  tkNever,       // a pattern git cannot read (a '[' that no ']' closes, an unknown "[:class:]"):
                 // it matches nothing
};

// The POSIX classes a bracket may name ("[[:alpha:]]"), of ASCII characters as git takes them.
enum TCharClass : quint16 {
  ccAlnum = 1 << 0, ccAlpha = 1 << 1, ccBlank = 1 << 2, ccCntrl = 1 << 3, ccDigit = 1 << 4, ccGraph = 1 << 5,
  ccLower = 1 << 6, ccPrint = 1 << 7, ccPunct = 1 << 8, ccSpace = 1 << 9, ccUpper = 1 << 10, ccXdigit = 1 << 11,
};

// The class of the name; 0 for a name that is none.
quint16 CharClassNamed(QByteArrayView name) {
  static const std::pair<const char*, quint16> kClasses[] = {
      {"alnum", ccAlnum}, {"alpha", ccAlpha}, {"blank", ccBlank}, {"cntrl", ccCntrl},
      {"digit", ccDigit}, {"graph", ccGraph}, {"lower", ccLower}, {"print", ccPrint},
      {"punct", ccPunct}, {"space", ccSpace}, {"upper", ccUpper}, {"xdigit", ccXdigit}};
  for (const auto& [text, bit] : kClasses)
    if (name == QByteArrayView(text)) return bit;
  return 0;
}

bool InCharClasses(quint16 classes, char32_t c) {
  if (classes == 0 || c >= 0x80) return false;
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  const bool alpha = upper || lower, graph = c > 0x20 && c < 0x7F;
  const bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  const bool space = c == ' ' || (c >= '\t' && c <= '\r');
  const std::pair<quint16, bool> facts[] = {
      {ccAlnum, alpha || digit}, {ccAlpha, alpha},  {ccBlank, c == ' ' || c == '\t'}, {ccCntrl, c < 0x20 || c == 0x7F},
      {ccDigit, digit},          {ccGraph, graph},  {ccLower, lower},  {ccPrint, graph || c == ' '},
      {ccPunct, graph && !alpha && !digit},        {ccSpace, space},  {ccUpper, upper}, {ccXdigit, hex}};
  return std::any_of(std::begin(facts), std::end(facts), [&](const auto& f) { return (classes & f.first) && f.second; });
}

struct TToken {
  TTokenKind Kind = tkChar;
  char32_t Char = 0;
  bool Negated = false;                                  // a class of "[!...]" or "[^...]"
  std::vector<std::pair<char32_t, char32_t>> Ranges;     // a class's ranges, both ends included
  quint16 Classes = 0;                                   // the "[:name:]" classes in it
};

// How a rule is matched: a name compared whole, by its end or its start, or through the tokens.
enum TShape : quint8 { shWhole, shSuffix, shPrefix, shTokens };

// The code point at i and its length in bytes; a byte that is no UTF-8 stands for itself as
// U+DC00 + the byte, so that it matches nothing that a pattern can spell.
char32_t NextCodePoint(QByteArrayView s, qsizetype i, int& length) {
  const auto b = [&](qsizetype k) { return uchar(s[k]); };
  const uchar lead = b(i);
  length = 1;
  if (lead < 0x80) return lead;
  int count = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) count = 2, c = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) count = 3, c = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) count = 4, c = lead & 0x07, least = 0x10000;
  if (count == 0 || i + count > s.size()) return 0xDC00 + lead;
  for (int k = 1; k < count; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0xDC00 + lead;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xDC00 + lead;
  length = count;
  return c;
}

bool IsByteStandIn(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

bool InClass(const TToken& token, char32_t c) {
  const bool inside = InCharClasses(token.Classes, c) ||
                      std::any_of(token.Ranges.cbegin(), token.Ranges.cend(),
                                  [c](const auto& range) { return c >= range.first && c <= range.second; });
  return inside != token.Negated;
}

// Reads "[...]" starting after the '['; false when git cannot read it: no ']' closes it, or it
// names a class that does not exist. A "[:" without a ":]" before the next ']' is a '[' of the set.
bool ReadClass(QByteArrayView p, qsizetype& i, TToken& token) {
  qsizetype k = i;
  token.Kind = tkClass;
  if (k < p.size() && (p[k] == '!' || p[k] == '^')) token.Negated = true, ++k;
  const qsizetype first = k;
  while (k < p.size() && (p[k] != ']' || k == first)) {
    int length = 0;
    if (p[k] == '[' && k + 1 < p.size() && p[k + 1] == ':') {
      const qsizetype close = p.indexOf(']', k + 2);
      if (close < 0) return false;
      if (close - 1 >= k + 2 && p[close - 1] == ':') {
        const quint16 named = CharClassNamed(p.sliced(k + 2, close - 1 - (k + 2)));
        if (named == 0) return false;
        token.Classes |= named;
        k = close + 1;
        continue;  // a '-' after a class is a character
      }
    }
    if (p[k] == '\\' && k + 1 < p.size()) ++k;
    const char32_t low = NextCodePoint(p, k, length);
    k += length;
    char32_t high = low;
    if (k + 1 < p.size() && p[k] == '-' && p[k + 1] != ']') {
      ++k;
      if (p[k] == '\\' && k + 1 < p.size()) ++k;
      high = NextCodePoint(p, k, length);
      k += length;
    }
    token.Ranges.emplace_back(low, high);
  }
  if (k >= p.size()) return false;
  i = k + 1;
  return true;
}

std::vector<TToken> Tokenize(QByteArrayView p) {
  std::vector<TToken> tokens;
  for (qsizetype i = 0; i < p.size();) {
    TToken token;
    const char c = p[i];
    if (c == '*') {
      qsizetype stars = 0;
      while (i + stars < p.size() && p[i + stars] == '*') ++stars;
      const bool afterSlash = i == 0 || p[i - 1] == '/';
      const qsizetype after = i + stars;
      if (stars >= 2 && afterSlash && after < p.size() && p[after] == '/') {
        token.Kind = tkFolders;
        i = after + 1;
      } else if (stars >= 2 && afterSlash && after == p.size()) {
        token.Kind = tkEverything;
        i = after;
      } else {
        token.Kind = tkStar;
        i = after;
      }
    } else if (c == '?') {
      token.Kind = tkAny;
      ++i;
    } else if (c == '[') {
      qsizetype after = i + 1;
      if (!ReadClass(p, after, token)) return {TToken{tkNever, 0, false, {}, 0}};
      i = after;
    } else {
      if (c == '\\' && i + 1 < p.size()) ++i;
      int length = 0;
      token.Char = NextCodePoint(p, i, length);
      i += length;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Whether the tokens match the whole text: the possible positions in the pattern are followed
// character by character, so no pattern takes longer than its length times the text's.
bool TokensMatch(const std::vector<TToken>& tokens, QByteArrayView text) {
  const size_t n = tokens.size();
  // at[i]: the first i tokens matched; inside[i]: within a folder name that token i (a "**/")
  // is passing over.
  std::vector<char> at(n + 1), inside(n + 1), nextAt(n + 1), nextInside(n + 1);
  const auto close = [&](std::vector<char>& states) {
    for (size_t i = 0; i < n; ++i)
      if (states[i] && (tokens[i].Kind == tkStar || tokens[i].Kind == tkFolders || tokens[i].Kind == tkEverything))
        states[i + 1] = 1;
  };
  at[0] = 1;
  close(at);
  for (qsizetype k = 0; k < text.size();) {
    int length = 0;
    const char32_t c = NextCodePoint(text, k, length);
    k += length;
    std::fill(nextAt.begin(), nextAt.end(), 0);
    std::fill(nextInside.begin(), nextInside.end(), 0);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      const TToken& token = tokens[i];
      if (inside[i]) (c == '/' ? nextAt : nextInside)[i] = 1, any = true;
      if (!at[i]) continue;
      switch (token.Kind) {
        case tkChar: if (c == token.Char) nextAt[i + 1] = 1, any = true; break;
        case tkAny: if (c != '/') nextAt[i + 1] = 1, any = true; break;
        case tkClass: if (c != '/' && InClass(token, c)) nextAt[i + 1] = 1, any = true; break;
        case tkStar: if (c != '/') nextAt[i] = 1, any = true; break;
        case tkEverything: nextAt[i] = 1, any = true; break;
        case tkFolders: (c == '/' ? nextAt : nextInside)[i] = 1, any = true; break;
        case tkNever: break;
      }
    }
    if (!any) return false;
    close(nextAt);
    at.swap(nextAt);
    inside.swap(nextInside);
  }
  return at[n];
}

QByteArray Utf8Of(const std::vector<TToken>& tokens, size_t from, size_t to) {
  QString text;
  for (size_t i = from; i < to; ++i) text.append(QString::fromUcs4(&tokens[i].Char, 1));
  return text.toUtf8();
}

bool OnlyChars(const std::vector<TToken>& tokens, size_t from, size_t to) {
  return std::all_of(tokens.begin() + qsizetype(from), tokens.begin() + qsizetype(to),
                     [](const TToken& t) { return t.Kind == tkChar && !IsByteStandIn(t.Char); });
}

// The line without a trailing CR and without trailing blanks that no backslash keeps.
QByteArrayView TrimmedLine(QByteArrayView line) {
  if (line.endsWith('\r')) line.chop(1);
  while (line.endsWith(' ') && !(line.size() >= 2 && line[line.size() - 2] == '\\')) line.chop(1);
  return line;
}

}  // namespace

struct TIgnoreRules::TRule {
  std::vector<TToken> Tokens;
  bool Negated = false;
  bool FoldersOnly = false;
  bool Anchored = false;  // matched against the path below the rules' folder, not the name
  TShape Shape = shTokens;
  QByteArray Fixed;       // the characters a name is compared with, for the first three shapes

  bool Matches(QByteArrayView subject) const {
    switch (Shape) {
      case shWhole: return subject == Fixed;
      case shSuffix: return subject.endsWith(Fixed);
      case shPrefix: return subject.startsWith(Fixed);
      default: return TokensMatch(Tokens, subject);
    }
  }
};

TIgnoreRules::TIgnoreRules() = default;
TIgnoreRules::~TIgnoreRules() = default;
TIgnoreRules::TIgnoreRules(TIgnoreRules&&) noexcept = default;
TIgnoreRules& TIgnoreRules::operator=(TIgnoreRules&&) noexcept = default;
TIgnoreRules::TIgnoreRules(const TIgnoreRules&) = default;
TIgnoreRules& TIgnoreRules::operator=(const TIgnoreRules&) = default;

TIgnoreRules::TIgnoreRules(const QList<QByteArray>& lines, const QByteArray& folder) : FFolder(folder) {
  for (const QByteArray& whole : lines) {
    QByteArrayView line = TrimmedLine(whole);
    if (line.isEmpty() || line.startsWith('#')) continue;
    TRule rule;
    if (line.startsWith('!')) rule.Negated = true, line = line.sliced(1);
    if (line.endsWith('/') && !line.endsWith("\\/")) rule.FoldersOnly = true, line.chop(1);
    rule.Anchored = line.contains('/');
    if (line.startsWith('/')) line = line.sliced(1);
    if (line.isEmpty()) continue;
    rule.Tokens = Tokenize(line);
    const size_t n = rule.Tokens.size();
    if (!rule.Anchored && OnlyChars(rule.Tokens, 0, n)) {
      rule.Shape = shWhole, rule.Fixed = Utf8Of(rule.Tokens, 0, n);
    } else if (!rule.Anchored && n > 1 && rule.Tokens[0].Kind == tkStar && OnlyChars(rule.Tokens, 1, n)) {
      rule.Shape = shSuffix, rule.Fixed = Utf8Of(rule.Tokens, 1, n);
    } else if (!rule.Anchored && n > 1 && rule.Tokens[n - 1].Kind == tkStar && OnlyChars(rule.Tokens, 0, n - 1)) {
      rule.Shape = shPrefix, rule.Fixed = Utf8Of(rule.Tokens, 0, n - 1);
    }
    FRules.push_back(std::move(rule));
  }
}

TIgnoreRules::TIgnoreRules(const QStringList& lines) {
  QList<QByteArray> bytes;
  for (const QString& line : lines) bytes.append(line.toUtf8());
  *this = TIgnoreRules(bytes, QByteArray());
}

TIgnoreRules TIgnoreRules::FromFile(const QByteArray& path, const QByteArray& folder) {
  QFile file(QFile::decodeName(path));
  if (!file.open(QIODevice::ReadOnly)) return TIgnoreRules();
  return TIgnoreRules(file.read(kLargestIgnoreFile).split('\n'), folder);
}

bool TIgnoreRules::IsEmpty() const { return FRules.empty(); }

TIgnoreVerdict TIgnoreRules::Verdict(QByteArrayView relativePath, bool isFolder) const {
  QByteArrayView below = relativePath;
  bool isBelow = true;
  if (!FFolder.isEmpty()) {
    isBelow = relativePath.size() > FFolder.size() && relativePath.startsWith(FFolder) &&
              relativePath[FFolder.size()] == '/';
    below = isBelow ? relativePath.sliced(FFolder.size() + 1) : QByteArrayView();
  }
  const QByteArrayView name = relativePath.sliced(relativePath.lastIndexOf('/') + 1);
  for (auto rule = FRules.crbegin(); rule != FRules.crend(); ++rule) {
    if (rule->FoldersOnly && !isFolder) continue;
    if (rule->Anchored ? isBelow && rule->Matches(below) : rule->Matches(name))
      return rule->Negated ? ivIncluded : ivExcluded;
  }
  return ivNone;
}

void TIgnoreFiles::Add(const QByteArray& folder, TIgnoreRules rules) {
  if (!rules.IsEmpty()) FByFolder.insert(folder, std::make_shared<const TIgnoreRules>(std::move(rules)));
}

bool TIgnoreFiles::Excludes(QByteArrayView relativePath, bool isFolder) const {
  QByteArrayView folder = relativePath;
  for (;;) {
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash < 0 ? QByteArrayView() : folder.first(slash);
    const auto rules = FByFolder.constFind(folder.toByteArray());
    if (rules != FByFolder.cend()) {
      const TIgnoreVerdict verdict = (*rules)->Verdict(relativePath, isFolder);
      if (verdict != ivNone) return verdict == ivExcluded;
    }
    if (folder.isEmpty()) return false;
  }
}

bool TIgnoreFiles::ExcludesAtAnyLevel(QByteArrayView relativePath, bool isFolder) const {
  for (qsizetype slash = relativePath.indexOf('/'); slash >= 0; slash = relativePath.indexOf('/', slash + 1))
    if (Excludes(relativePath.first(slash), true)) return true;
  return Excludes(relativePath, isFolder);
}
