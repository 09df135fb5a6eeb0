#include "diff/linekeys.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

namespace {

// Only TAB and SPACE count as white space for the options; other spaces are ordinary characters.
bool IsWhiteSpace(QChar c) { return c == u'\t' || c == u' '; }
bool IsWhiteSpace(char c) { return c == '\t' || c == ' '; }

template <class View>
View TrimLeading(View text) {
  qsizetype start = 0;
  while (start < text.size() && IsWhiteSpace(text[start])) ++start;
  return text.sliced(start);
}

template <class View>
View TrimTrailing(View text) {
  qsizetype end = text.size();
  while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
  return text.first(end);
}

template <class View>
bool HasWhiteSpace(View text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (IsWhiteSpace(text[i])) return true;
  return false;
}

// True when collapsing would change nothing: no TAB and no two SPACEs in a row.
template <class View>
bool IsCollapsed(View text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\t') return false;
    if (text[i] == u' ' && i + 1 < text.size() && text[i + 1] == u' ') return false;
  }
  return true;
}

// Writes text with every TAB and SPACE removed, or with every run of them made one SPACE.
template <class View, class Char>
qsizetype WriteSpaced(View text, bool removeAll, Char* out) {
  Char* const start = out;
  bool inRun = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool space = IsWhiteSpace(text[i]);
    if (!space) *out++ = text[i];
    else if (!inRun && !removeAll) *out++ = Char(u' ');
    inRun = space;
  }
  return out - start;
}

QChar LowerCodeUnit(QChar c) {
  if (c.unicode() < 0x80) return c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 0x20) : c;
  return c.toLower();
}

bool IsLower(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return LowerCodeUnit(c) == c; });
}

// 7-bit text without capitals: the lower-case mapping leaves it as it is.
bool IsLowerAscii(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80 && !(c >= 'A' && c <= 'Z'); });
}

bool IsBlank(const QChar* begin, qsizetype size) { return IsBlankLine(QStringView(begin, size)); }
bool IsBlank(const char* begin, qsizetype size) { return IsBlankLine(QByteArrayView(begin, size)); }

void ToLower(QChar* begin, qsizetype size) { std::transform(begin, begin + size, begin, LowerCodeUnit); }

// UTF-8 is lowered in its UTF-16 form, code unit by code unit, as the key rule has it.
void ToLower(QByteArray& text, qsizetype& size) {
  if (std::all_of(text.cbegin(), text.cbegin() + size, [](char c) { return uchar(c) < 0x80; })) {
    for (qsizetype i = 0; i < size; ++i)
      if (text[i] >= 'A' && text[i] <= 'Z') text[i] = char(text[i] + 0x20);
    return;
  }
  QString units = Utf16Of(QByteArrayView(text.constData(), size));
  ToLower(units.data(), units.size());
  text = units.toUtf8();
  size = text.size();
}

void ToLower(QString& text, qsizetype& size) { ToLower(text.data(), size); }

bool NeedsLowering(QStringView text) { return !IsLower(text); }
bool NeedsLowering(QByteArrayView text) { return !IsLowerAscii(text); }

// The key rule. The key is a stretch of the line itself unless a step really rewrites the text;
// only then is it written into the scratch text.
template <class View, class Text>
View KeyIn(View line, const TDiffOptions& options, Text& scratch) {
  View text = line;
  if (options.IgnoreLeadingWhiteSpace) text = TrimLeading(text);
  if (options.IgnoreTrailingWhiteSpace) text = TrimTrailing(text);
  const bool respace = options.IgnoreAllWhiteSpace ? HasWhiteSpace(text)
                                                   : options.IgnoreWsAmount && !IsCollapsed(text);
  if (!respace) {
    if (options.IgnoreBlankLines && IsBlankLine(text)) return {};
    if (!options.IgnoreCase || !NeedsLowering(text)) return text;
  }
  scratch.resize(text.size());
  auto* const out = scratch.data();
  qsizetype size = respace ? WriteSpaced(text, options.IgnoreAllWhiteSpace, out)
                           : std::copy(text.begin(), text.end(), out) - out;
  if (options.IgnoreBlankLines && IsBlank(out, size)) return {};
  if (options.IgnoreCase) ToLower(scratch, size);
  return View(scratch.constData(), size);
}

// Keys are hashed and compared as bytes, whatever their code units.
QByteArrayView Bytes(QStringView key) {
  return {reinterpret_cast<const char*>(key.data()), key.size() * qsizetype(sizeof(QChar))};
}
QByteArrayView Bytes(QByteArrayView key) { return key; }

std::uint64_t Load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

std::uint64_t Load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// The key's bytes in words of eight, the last one overlapping the one before it (or, for short
// keys, pieced together from overlapping smaller loads), each folded in by a multiplication.
std::uint32_t HashOf(QByteArrayView key) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const char* p = key.data();
  const qsizetype n = key.size();
  std::uint64_t h = kMul ^ std::uint64_t(n);
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * kMul;
    h ^= h >> 32;
  };
  if (n > 8) {
    for (qsizetype i = 0; i + 8 < n; i += 8) mix(Load64(p + i));
    mix(Load64(p + n - 8));
  } else if (n >= 4) {
    mix(Load32(p) | Load32(p + n - 4) << 32);
  } else if (n > 0) {
    mix(std::uint64_t(uchar(p[0])) | std::uint64_t(uchar(p[n / 2])) << 8 | std::uint64_t(uchar(p[n - 1])) << 16);
  }
  // The finaliser of MurmurHash3: every input bit reaches the low bits that pick the slot.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// Open addressing over the keys seen so far: a flat table is far cheaper than a map of nodes when
// a million lines are numbered. A slot keeps the key's hash, so a probe rarely has to look at a
// key that is not the one sought, and the table can grow without looking at any key.
class TKeyTable {
public:
  explicit TKeyTable(qsizetype expectedKeys) { Resize(expectedKeys); }

  void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&FSlots[hash & FMask]); }
  std::int32_t Count() const { return FCount; }

  // The id of the key with this hash for which sameKey(id) holds; a new id when there is none.
  template <class SameKey>
  std::int32_t Intern(std::uint32_t hash, SameKey sameKey, bool& added) {
    for (std::size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
      TSlot& s = FSlots[slot];
      if (s.Id < 0) {
        s = {hash, FCount++};
        added = true;
        const std::int32_t id = s.Id;
        if (3 * std::size_t(FCount) > 2 * FSlots.size()) Resize(FCount);
        return id;
      }
      if (s.Hash == hash && sameKey(s.Id)) return s.Id;
    }
  }

private:
  struct TSlot {
    std::uint32_t Hash = 0;
    std::int32_t Id = -1;  // -1: free
  };

  // Room for at least keyCount keys at most 2/3 full, the keys already there placed again.
  void Resize(qsizetype keyCount) {
    std::size_t size = 16;
    while (2 * size < 3 * std::size_t(keyCount) + 3) size *= 2;
    std::vector<TSlot> old(size);
    old.swap(FSlots);
    FMask = size - 1;
    for (const TSlot& s : old) {
      if (s.Id < 0) continue;
      std::size_t slot = s.Hash & FMask;
      while (FSlots[slot].Id >= 0) slot = (slot + 1) & FMask;
      FSlots[slot] = s;
    }
  }

  std::vector<TSlot> FSlots;
  std::size_t FMask = 0;
  std::int32_t FCount = 0;
};

// How many lines ahead the slot of a key is fetched into the cache.
constexpr qsizetype kPrefetchDistance = 16;

// Below this many lines a side's keys are not worth a second thread.
constexpr qsizetype kParallelKeyLines = 20000;

// Both sides as the interning sees them: each line has a position, unique over both sides, from
// which its text can be found again. Side 0 is the left one.
class TUtf16Sides {
public:
  using TScratch = QString;

  TUtf16Sides(const QStringList& left, const QStringList& right) : FSides{&left, &right} {}
  qsizetype Count(int side) const { return FSides[side]->size(); }
  // Calls lineFound(position, line) for every line of the side, in order.
  template <class LineFound>
  void ForEach(int side, LineFound lineFound) const {
    const qsizetype first = side == 0 ? 0 : Count(0);
    const QStringList& lines = *FSides[side];
    for (qsizetype i = 0; i < lines.size(); ++i) lineFound(first + i, QStringView(lines[i]));
  }
  QStringView LineAt(qsizetype position) const {
    return position < Count(0) ? (*FSides[0])[position] : (*FSides[1])[position - Count(0)];
  }

private:
  const QStringList* FSides[2];
};

// A position is the offset of the line's first byte, the right text's offsets following the left's.
class TUtf8Sides {
public:
  using TScratch = QByteArray;

  TUtf8Sides(const TUtf8Lines& left, const TUtf8Lines& right) : FSides{&left, &right} {}
  qsizetype Count(int side) const { return FSides[side]->size(); }
  template <class LineFound>
  void ForEach(int side, LineFound lineFound) const {
    const qsizetype first = side == 0 ? 0 : FSides[0]->Text().size();
    const char* const text = FSides[side]->Text().data();
    ForEachLine(*FSides[side], [&](QByteArrayView line) { lineFound(first + (line.data() - text), line); });
  }
  QByteArrayView LineAt(qsizetype position) const {
    const qsizetype leftSize = FSides[0]->Text().size();
    return position < leftSize ? FSides[0]->LineStartingAt(position)
                               : FSides[1]->LineStartingAt(position - leftSize);
  }
  // Whether the line at the position is exactly these bytes, found without looking for its end first.
  bool LineIs(qsizetype position, QByteArrayView bytes) const {
    const qsizetype leftSize = FSides[0]->Text().size();
    const QByteArrayView text = position < leftSize ? FSides[0]->Text() : FSides[1]->Text();
    const QByteArrayView rest = text.sliced(position < leftSize ? position : position - leftSize);
    return rest.size() >= bytes.size() && rest.startsWith(bytes) &&
           (rest.size() == bytes.size() || rest[bytes.size()] == '\n' || rest[bytes.size()] == '\r');
  }

private:
  const TUtf8Lines* FSides[2];
};

// Whether the key of the line at the position is the given one.
template <class Sides>
bool KeyAtIs(const Sides& sides, qsizetype position, QByteArrayView key, const TDiffOptions& options,
             typename Sides::TScratch& scratch) {
  return Bytes(KeyIn(sides.LineAt(position), options, scratch)) == key;
}

// With every option off a line is its own key.
bool KeyAtIs(const TUtf8Sides& sides, qsizetype position, QByteArrayView key, const TDiffOptions& options,
             QByteArray& scratch) {
  if (options == TDiffOptions{}) return sides.LineIs(position, key);
  return Bytes(KeyIn(sides.LineAt(position), options, scratch)) == key;
}

// First pass over a side: the hash of every line's key, kept where its id will go.
template <class Sides>
void HashSide(const Sides& sides, int side, const TDiffOptions& options, std::vector<std::int32_t>& hashes) {
  hashes.resize(sides.Count(side));
  typename Sides::TScratch scratch;
  auto* out = hashes.data();
  sides.ForEach(side, [&](qsizetype, auto line) {
    *out++ = static_cast<std::int32_t>(HashOf(Bytes(KeyIn(line, options, scratch))));
  });
}

// Second pass: every hash replaced by the key's id. The table's slots are fetched ahead of use,
// since the numbering is bound by memory latency, not by arithmetic.
template <class Sides>
void NumberSide(const Sides& sides, int side, const TDiffOptions& options, TKeyTable& table,
                std::vector<qsizetype>& firstPosition, std::vector<std::int32_t>& ids) {
  typename Sides::TScratch scratch, stored;
  const auto count = qsizetype(ids.size());
  qsizetype i = 0;
  sides.ForEach(side, [&](qsizetype position, auto line) {
    if (i + kPrefetchDistance < count) table.Prefetch(static_cast<std::uint32_t>(ids[i + kPrefetchDistance]));
    const QByteArrayView key = Bytes(KeyIn(line, options, scratch));
    const auto sameKey = [&](std::int32_t id) { return KeyAtIs(sides, firstPosition[id], key, options, stored); };
    bool added = false;
    ids[i] = table.Intern(static_cast<std::uint32_t>(ids[i]), sameKey, added);
    if (added) firstPosition.push_back(position);
    ++i;
  });
}

template <class Sides>
TLineIds Intern(const Sides& sides, const TDiffOptions& options) {
  TLineIds result;
  const bool parallel = std::min(sides.Count(0), sides.Count(1)) >= kParallelKeyLines &&
                        std::thread::hardware_concurrency() > 1;
  if (parallel) {
    auto pending = std::async(std::launch::async, [&] { HashSide(sides, 1, options, result.Right); });
    HashSide(sides, 0, options, result.Left);
    pending.get();
  } else {
    HashSide(sides, 0, options, result.Left);
    HashSide(sides, 1, options, result.Right);
  }
  TKeyTable table(sides.Count(0));
  std::vector<qsizetype> firstPosition;
  firstPosition.reserve(sides.Count(0) + sides.Count(1));
  NumberSide(sides, 0, options, table, firstPosition, result.Left);
  NumberSide(sides, 1, options, table, firstPosition, result.Right);
  result.DistinctCount = table.Count();
  return result;
}

}  // namespace

bool IsBlankLine(QStringView line) {
  for (QChar c : line)
    if (c.unicode() > 0x20) return false;
  return true;
}

bool IsBlankLine(QByteArrayView line) {
  for (char c : line)
    if (uchar(c) > 0x20) return false;
  return true;
}

QString NormalizeLine(const QString& line, const TDiffOptions& options) {
  QString scratch;
  const QStringView key = KeyIn(QStringView(line), options, scratch);
  if (key.data() == line.constData() && key.size() == line.size()) return line;  // shares the line's data
  return key.toString();
}

QByteArrayView KeyOf(QByteArrayView line, const TDiffOptions& options, QByteArray& scratch) {
  return KeyIn(line, options, scratch);
}

TLineIds InternKeys(const QStringList& left, const QStringList& right, const TDiffOptions& options) {
  return Intern(TUtf16Sides(left, right), options);
}

TLineIds InternKeys(const TUtf8Lines& left, const TUtf8Lines& right, const TDiffOptions& options) {
  return Intern(TUtf8Sides(left, right), options);
}
