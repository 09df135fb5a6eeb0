#include "diff/linekeys.h"

#include "diff/keytable.h"
#include "diff/linereaders.h"

#include "common/keptbytes.h"
#include "common/samestring.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <optional>
#include <utility>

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
  text = keptbytes::EncodeUtf8(units);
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

// Some option may make a key other than its line (the line filters never do).
bool RewritesKeys(const TDiffOptions& o) {
  return o.IgnoreCase || o.IgnoreAllWhiteSpace || o.IgnoreWsAmount || o.IgnoreLeadingWhiteSpace ||
         o.IgnoreTrailingWhiteSpace || o.IgnoreBlankLines;
}

// Keys are hashed and compared as bytes, whatever their code units.
QByteArrayView Bytes(QStringView key) {
  return {reinterpret_cast<const char*>(key.data()), key.size() * qsizetype(sizeof(QChar))};
}
QByteArrayView Bytes(QByteArrayView key) { return key; }

// The block of text a line lies in, shared by all lines split from it.
const void* BlockOf(const QString& line) { return const_cast<QString&>(line).data_ptr().d_ptr(); }

// How many lines ahead the slot of a key is fetched into the cache.
constexpr qsizetype kPrefetchDistance = 16;

// Both sides as the interning sees them: the lines of each side in order, each with a position
// unique over both sides, and how the key of a numbered line is kept for later comparisons.
// Side 0 is the left one.

// UTF-16 lines keep their keys: the key is a stretch of the line or, when a step rewrote it, a
// copy. A numbering kept for later (TKeyNumbering) keeps the line of each key too, so the key
// stays when the line leaves its side; a line that only views text held elsewhere has its key
// copied instead. A side's walk may be narrowed to a stretch of its lines.
class TUtf16Sides {
public:
  using TScratch = QString;
  using TKeyRef = QByteArrayView;
  using TKept = TKeyViews;

  TUtf16Sides(const QStringList& left, const QStringList& right, TRewrittenKeys& rewritten,
              QStringList* keyLines = nullptr)
      : FSides{&left, &right}, FRewritten(rewritten), FKeyLines(keyLines), FEnd{left.size(), right.size()} {}
  const QStringList& Lines(int side) const { return *FSides[side]; }
  qsizetype Count(int side) const { return FSides[side]->size(); }
  // Only lines first to end - 1 of the side are walked.
  void Narrow(int side, qsizetype first, qsizetype end) {
    FFirst[side] = first;
    FEnd[side] = end;
  }
  // Calls lineFound(position, line) for every line of the side's walk, in order, but for the lines
  // whose id is known() already: those are not read.
  template <class LineFound, class Known>
  void ForEach(int side, LineFound lineFound, Known known) const {
    const qsizetype first = side == 0 ? 0 : Count(0);
    const QStringList& lines = *FSides[side];
    for (qsizetype i = FFirst[side]; i < FEnd[side]; ++i)
      if (!known()) lineFound(first + i, QStringView(lines[i]));
  }
  TKeyRef Keep(qsizetype position, QByteArrayView key, bool rewritten) {
    if (rewritten) return FRewritten.Keep(key);
    if (!FKeyLines) return key;
    const QString& line = position < Count(0) ? (*FSides[0])[position] : (*FSides[1])[position - Count(0)];
    if (!line.data_ptr().isMutable()) return FRewritten.Keep(key);
    // A line keeps its whole block of text alive (see LoadTextFile): one line of each block is
    // enough, and the lines of a block come one after the other.
    if (FKeyLines->isEmpty() || BlockOf(FKeyLines->constLast()) != BlockOf(line)) FKeyLines->append(line);
    return key;
  }
  bool Equals(TKeyRef kept, QByteArrayView key, const TDiffOptions&, QString&) const { return kept == key; }
  std::uint32_t HashOfKept(TKeyRef kept, const TDiffOptions&, QString&) const { return HashOf(kept); }

private:
  const QStringList* FSides[2];
  TRewrittenKeys& FRewritten;
  QStringList* FKeyLines;
  qsizetype FFirst[2] = {0, 0};
  qsizetype FEnd[2];
};

// UTF-8 lines keep only where a key's line starts: the offset of its first byte, the right text's
// offsets following the left's. The key is found again from there when it has to be compared.
class TUtf8Sides {
public:
  using TScratch = QByteArray;
  using TKeyRef = qsizetype;
  using TKept = std::vector<qsizetype>;

  TUtf8Sides(const TUtf8Lines& left, const TUtf8Lines& right) : FSides{&left, &right} {}
  const TUtf8Lines& Lines(int side) const { return *FSides[side]; }
  qsizetype Count(int side) const { return FSides[side]->size(); }
  template <class LineFound, class Known>
  void ForEach(int side, LineFound lineFound, Known known) const {
    const qsizetype first = side == 0 ? 0 : FSides[0]->Text().size();
    const char* const text = FSides[side]->Text().data();
    ForEachLine(*FSides[side], [&](QByteArrayView line) {
      if (!known()) lineFound(first + (line.data() - text), line);
    });
  }
  TKeyRef Keep(qsizetype position, QByteArrayView, bool) const { return position; }
  // With every option off a line is its own key, compared where it lies without looking for its
  // end first.
  bool Equals(TKeyRef position, QByteArrayView key, const TDiffOptions& options, QByteArray& scratch) const {
    const auto [lines, offset] = Where(position);
    if (RewritesKeys(options)) return KeyIn(lines.LineStartingAt(offset), options, scratch) == key;
    const QByteArrayView rest = lines.Text().sliced(offset);
    return rest.startsWith(key) && (rest.size() == key.size() || rest[key.size()] == '\n' || rest[key.size()] == '\r');
  }
  std::uint32_t HashOfKept(TKeyRef position, const TDiffOptions& options, QByteArray& scratch) const {
    const auto [lines, offset] = Where(position);
    return HashOf(KeyIn(lines.LineStartingAt(offset), options, scratch));
  }

private:
  // The lines a position lies in, and its offset there.
  std::pair<const TUtf8Lines&, qsizetype> Where(qsizetype position) const {
    const qsizetype leftSize = FSides[0]->Text().size();
    if (position < leftSize) return {*FSides[0], position};
    return {*FSides[1], position - leftSize};
  }

  const TUtf8Lines* FSides[2];
};

// Lines read from a source: a key that is a stretch of its line is kept as that view, with an
// owner of the line's bytes when asked to keep owners; a rewritten key is copied.
class TSourceSides {
public:
  using TScratch = QByteArray;
  using TKeyRef = QByteArrayView;
  using TKept = TKeyViews;
  struct TSide {
    const TLineSource* Source;
    int Index;
  };

  TSourceSides(const TLineSource& source, TRewrittenKeys& rewritten,
               std::vector<std::shared_ptr<const void>>* owners = nullptr)
      : FSource(source), FRewritten(rewritten), FOwners(owners), FEnd{source.Count(0), source.Count(1)} {}
  TSide Lines(int side) const { return {&FSource, side}; }
  qsizetype Count(int side) const { return FSource.Count(side); }
  void Narrow(int side, qsizetype first, qsizetype end) {
    FFirst[side] = first;
    FEnd[side] = end;
  }
  template <class LineFound, class Known>
  void ForEach(int side, LineFound lineFound, Known known) {
    const qsizetype first = side == 0 ? 0 : Count(0);
    const std::unique_ptr<TLineSource::TReader> reader = FSource.Reader(side);
    for (qsizetype i = FFirst[side]; i < FEnd[side]; ++i)
      if (!known()) lineFound(first + i, reader->Line(i));
  }
  TKeyRef Keep(qsizetype position, QByteArrayView key, bool rewritten) {
    if (rewritten) return FRewritten.Keep(key);
    if (!FOwners) return key;
    const int side = position < Count(0) ? 0 : 1;
    std::shared_ptr<const void> owner = FSource.OwnerOf(side, side == 0 ? position : position - Count(0));
    if (FOwners->empty() || FOwners->back() != owner) FOwners->push_back(std::move(owner));
    return key;
  }
  bool Equals(TKeyRef kept, QByteArrayView key, const TDiffOptions&, QByteArray&) const { return kept == key; }
  std::uint32_t HashOfKept(TKeyRef kept, const TDiffOptions&, QByteArray&) const { return HashOf(kept); }

private:
  const TLineSource& FSource;
  TRewrittenKeys& FRewritten;
  std::vector<std::shared_ptr<const void>>* FOwners;
  qsizetype FFirst[2] = {0, 0};
  qsizetype FEnd[2];
};

// Reads a source's side in order.
class TSourceReader {
public:
  explicit TSourceReader(TSourceSides::TSide side) : FReader(side.Source->Reader(side.Index)) {}
  QByteArrayView Line(qsizetype index) { return FReader->Line(index); }

private:
  std::unique_ptr<TLineSource::TReader> FReader;
};

TSourceReader ReaderOf(TSourceSides::TSide side) { return TSourceReader(side); }

// Right lines mostly equal the left line after the one the right line before them equalled. So
// each right line is compared with that left line and the few after it (lines removed on the
// right) before the table is asked: a line found so has the left line's id, which is its key's.
template <class Reader>
class TLeftGuide {
public:
  TLeftGuide(Reader reader, qsizetype leftCount) : FReader(std::move(reader)), FLeftCount(leftCount) {}

  // The left line among the next ones whose key this is, or -1.
  template <class Scratch>
  qint32 LeftLineOf(QByteArrayView key, const TDiffOptions& options, Scratch& scratch) {
    const qsizetype last = std::min(FNext + kReach, FLeftCount);
    for (qsizetype k = FNext; k < last; ++k) {
      if (Bytes(KeyIn(Line(k), options, scratch)) != key) continue;
      FNext = k + 1;
      return qint32(k);
    }
    return -1;
  }

private:
  static constexpr qsizetype kReach = 4;
  using TLine = decltype(std::declval<Reader&>().Line(0));

  // Lines are read in order; the last kReach stay at hand.
  TLine Line(qsizetype index) {
    for (; FRead <= index; ++FRead) FLines[FRead % kReach] = FReader.Line(FRead);
    return FLines[index % kReach];
  }

  Reader FReader;
  qsizetype FLeftCount;
  std::array<TLine, kReach> FLines;
  qsizetype FRead = 0;  // lines read so far
  qsizetype FNext = 0;  // the left line the next right line is expected to equal
};

// The left line the guide finds for each right line, or -1. Needs no ids, so it can run while the
// left side is being numbered.
template <class Sides>
std::vector<qint32> GuidedLeftLines(Sides& sides, const TDiffOptions& options) {
  TLeftGuide guide(ReaderOf(sides.Lines(0)), sides.Count(0));
  std::vector<qint32> found;
  found.reserve(size_t(sides.Count(1)));
  typename Sides::TScratch scratch, guided;
  sides.ForEach(1, [&](qsizetype, auto line) {
    found.push_back(guide.LeftLineOf(Bytes(KeyIn(line, options, scratch)), options, guided));
  }, [] { return false; });
  return found;
}

// Gives the numbering of the right side the ids of the left lines found for it: the id of the
// right line at this place of the walk, or -1 when the guide found none.
class TFoundGuide {
public:
  TFoundGuide(std::vector<qint32> leftLines, const std::vector<std::int32_t>& leftIds)
      : FLeftLines(std::move(leftLines)), FLeftIds(leftIds) {}

  std::int32_t IdOf(qsizetype place) const {
    const qint32 left = FLeftLines[size_t(place)];
    return left < 0 ? -1 : FLeftIds[size_t(left)];
  }

private:
  std::vector<qint32> FLeftLines;
  const std::vector<std::int32_t>& FLeftIds;
};

// From this many right lines on, the guide runs on a thread of its own.
constexpr qsizetype kGuideThreadLines = 1 << 16;

// Numbers the lines of a side. Each line's key and hash are found kPrefetchDistance lines before it
// is numbered, and its slot in the table fetched meanwhile: the numbering is bound by memory
// latency, not by arithmetic. A line whose id the guide knows is not read at all.
template <class Sides>
void NumberSide(Sides& sides, int side, const TDiffOptions& options, const TFoundGuide* guide, TKeyTable& table,
                typename Sides::TKept& kept, std::vector<std::int32_t>& ids) {
  struct TAhead {
    qsizetype Place = 0;  // in the walk: where the id goes
    qsizetype Position = 0;
    QByteArrayView Key;
    std::uint32_t Hash = 0;
    typename Sides::TScratch Scratch;  // holds the key when a step rewrote it
  };
  std::array<TAhead, kPrefetchDistance> ahead;
  typename Sides::TScratch stored;
  const auto number = [&](TAhead& a) {
    const auto sameKey = [&](std::int32_t id) { return sides.Equals(kept[id], a.Key, options, stored); };
    const auto hashOf = [&](std::int32_t id) { return sides.HashOfKept(kept[id], options, stored); };
    bool added = false;
    ids[size_t(a.Place)] = table.Intern(a.Hash, sameKey, hashOf, added);
    const bool rewritten = a.Key.data() == reinterpret_cast<const char*>(a.Scratch.constData());
    if (added) kept.push_back(sides.Keep(a.Position, a.Key, rewritten));
  };
  qsizetype place = 0;  // lines of the walk handed over so far
  const auto known = [&] {
    const std::int32_t id = guide ? guide->IdOf(place) : -1;
    if (id < 0) return false;
    ids[size_t(place++)] = id;
    return true;
  };
  qsizetype seen = 0;  // lines read
  sides.ForEach(side, [&](qsizetype position, auto line) {
    TAhead& a = ahead[seen++ % kPrefetchDistance];
    if (seen > kPrefetchDistance) number(a);
    a.Place = place++;
    a.Position = position;
    a.Key = Bytes(KeyIn(line, options, a.Scratch));
    a.Hash = HashOf(a.Key);
    table.Prefetch(a.Hash);
  }, known);
  for (qsizetype k = std::max<qsizetype>(0, seen - kPrefetchDistance); k < seen; ++k)
    number(ahead[k % kPrefetchDistance]);
}

template <class Sides>
TLineIds Intern(Sides& sides, const TDiffOptions& options, TKeyTable& table, typename Sides::TKept& kept) {
  TLineIds result;
  result.Left.resize(sides.Count(0));
  result.Right.resize(sides.Count(1));
  // Keys the options rewrite would be rewritten again for every comparison the guide makes.
  const bool guided = !options.IgnoreCase && !options.IgnoreAllWhiteSpace && !options.IgnoreWsAmount;
  const auto policy = sides.Count(1) >= kGuideThreadLines ? std::launch::async : std::launch::deferred;
  std::future<std::vector<qint32>> found;
  if (guided) found = std::async(policy, [&sides, &options] { return GuidedLeftLines(sides, options); });
  NumberSide(sides, 0, options, nullptr, table, kept, result.Left);
  std::optional<TFoundGuide> guide;
  if (guided) guide.emplace(found.get(), result.Left);
  NumberSide(sides, 1, options, guide ? &*guide : nullptr, table, kept, result.Right);
  result.DistinctCount = table.Count();
  return result;
}

// A numbering made once and dropped: room for every line to have a key of its own, so the table
// never grows (growing hashes every key again), and the kept keys need not move.
template <class Sides>
TLineIds Intern(Sides sides, const TDiffOptions& options) {
  const qsizetype lines = sides.Count(0) + sides.Count(1);
  TKeyTable table(lines);
  typename Sides::TKept kept;
  if constexpr (requires { kept.reserve(lines); }) kept.reserve(lines);
  return Intern(sides, options, table, kept);
}

// How many lines at the start and at the end of `now` are the very strings `was` holds there.
std::pair<qsizetype, qsizetype> SharedEnds(const QStringList& was, const QStringList& now) {
  const qsizetype common = std::min(was.size(), now.size());
  if (was.constData() == now.constData() && was.size() == now.size()) return {common, 0};
  qsizetype prefix = 0;
  while (prefix < common && SameString(was[prefix], now[prefix])) ++prefix;
  qsizetype suffix = 0;
  while (suffix < common - prefix && SameString(was[was.size() - 1 - suffix], now[now.size() - 1 - suffix])) ++suffix;
  return {prefix, suffix};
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
  TRewrittenKeys rewritten;
  return Intern(TUtf16Sides(left, right, rewritten), options);
}

TLineIds InternKeys(const TUtf8Lines& left, const TUtf8Lines& right, const TDiffOptions& options) {
  return Intern(TUtf8Sides(left, right), options);
}

// ---------------------------------------------------------------------------------------------

struct TKeyNumbering::TState {
  bool Numbered = false;  // the fields below describe Lines under Options
  TDiffOptions Options;
  QStringList Lines[2];
  std::vector<std::int32_t> Ids[2];
  TKeyTable Table{0};
  TKeyViews Kept;  // by id: the key, in a line of KeyLines or in Rewritten
  TRewrittenKeys Rewritten;
  QStringList KeyLines;  // a line of each block of text that holds keys
};

TKeyNumbering::TKeyNumbering() : F(std::make_unique<TState>()) {}

TKeyNumbering::~TKeyNumbering() = default;

TLineIds TKeyNumbering::Number(const QStringList& left, const QStringList& right, const TDiffOptions& options) {
  // Until the end, the state may be half updated: a failure leaves it to be numbered afresh.
  const bool numbered = std::exchange(F->Numbered, false);
  if (!numbered || options != F->Options) return NumberAll(left, right, options);
  std::vector<std::int32_t> leftIds = NumberChanged(0, left, right, options);
  std::vector<std::int32_t> rightIds = NumberChanged(1, left, right, options);
  F->Ids[0].swap(leftIds);
  F->Ids[1].swap(rightIds);
  F->Lines[0] = left;
  F->Lines[1] = right;
  F->Numbered = true;
  return {F->Ids[0], F->Ids[1], F->Table.Count()};
}

TLineIds TKeyNumbering::NumberAll(const QStringList& left, const QStringList& right, const TDiffOptions& options) {
  F = std::make_unique<TState>();
  F->Table = TKeyTable(left.size());
  TUtf16Sides sides(left, right, F->Rewritten, &F->KeyLines);
  TLineIds ids = Intern(sides, options, F->Table, F->Kept);
  F->Options = options;
  F->Lines[0] = left;
  F->Lines[1] = right;
  F->Ids[0] = ids.Left;
  F->Ids[1] = ids.Right;
  F->Numbered = true;
  return ids;
}

// The ids of one side: those of the lines it shares with the numbered list at its ends, and the
// lines between numbered.
std::vector<std::int32_t> TKeyNumbering::NumberChanged(int side, const QStringList& left, const QStringList& right,
                                                       const TDiffOptions& options) {
  const QStringList& now = side == 0 ? left : right;
  const std::vector<std::int32_t>& was = F->Ids[side];
  const auto [prefix, suffix] = SharedEnds(F->Lines[side], now);
  std::vector<std::int32_t> ids(now.size());
  std::copy(was.begin(), was.begin() + prefix, ids.begin());
  std::copy(was.end() - suffix, was.end(), ids.end() - suffix);
  const qsizetype changedEnd = now.size() - suffix;
  if (changedEnd == prefix) return ids;
  TUtf16Sides sides(left, right, F->Rewritten, &F->KeyLines);
  sides.Narrow(side, prefix, changedEnd);
  std::vector<std::int32_t> changed(changedEnd - prefix);
  NumberSide(sides, side, options, nullptr, F->Table, F->Kept, changed);
  std::copy(changed.begin(), changed.end(), ids.begin() + prefix);
  return ids;
}

// ---------------------------------------------------------------------------------------------

struct TSourceNumbering::TState {
  TDiffOptions Options;
  TKeyTable Table{0};
  TKeyViews Kept;  // by id: the key, in a line the owners keep or in Rewritten
  TRewrittenKeys Rewritten;
  std::shared_ptr<const void> SidesOwner;               // the lines numbered all at once
  std::vector<std::shared_ptr<const void>> LineOwners;  // the lines numbered since
};

TSourceNumbering::TSourceNumbering() : F(std::make_unique<TState>()) {}

TSourceNumbering::~TSourceNumbering() = default;

std::int32_t TSourceNumbering::Count() const { return F->Table.Count(); }

TLineIds TSourceNumbering::NumberAll(const TLineSource& sides, const TDiffOptions& options) {
  F = std::make_unique<TState>();
  F->Options = options;
  F->Table = TKeyTable(sides.Count(0));
  F->SidesOwner = sides.Owner();
  TSourceSides source(sides, F->Rewritten);
  return Intern(source, options, F->Table, F->Kept);
}

std::vector<std::int32_t> TSourceNumbering::Number(const TLineSource& sides, int side, qsizetype first,
                                                   qsizetype end) {
  std::vector<std::int32_t> ids(size_t(std::max<qsizetype>(end - first, 0)));
  if (ids.empty()) return ids;
  TSourceSides source(sides, F->Rewritten, &F->LineOwners);
  source.Narrow(side, first, end);
  NumberSide(source, side, F->Options, nullptr, F->Table, F->Kept, ids);
  return ids;
}
