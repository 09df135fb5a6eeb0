#include "merge/mergekeys.h"

#include "diff/keytable.h"
#include "diff/linekeys.h"

#include <array>
#include <cstring>

// Makes the keys of one text's lines, one at a time; a key is a view into the text where it can be.
class TMergeKeys::TKeyMaker {
public:
  TKeyMaker(const TMergeText& text, const TDiffOptions& options) : FText(text), FOptions(options) {}

  // The key of the line, and whether it is a stretch of the text itself (and so outlives the call).
  QByteArrayView Key(const TLineSpan& span, bool& inText) {
    const QByteArrayView characters = FText.Text().sliced(span.Begin, span.End - span.Begin);
    const QByteArrayView key = Normalized(Utf8Of(span, characters));
    inText = key.data() == characters.data() && key.size() == characters.size() && SameBreakBytes();
    if (inText) return FText.Text().sliced(span.Begin, span.BreakEnd - span.Begin);
    FKey = key.toByteArray();
    if (span.HasBreak()) FKey.append(LineBreakUtf8(FText.BreakKind(span)));
    return FKey;
  }

private:
  // The line breaks of this text are the ones a key holds: CR and LF as single bytes.
  bool SameBreakBytes() const { return FText.Codec() == cdUtf8 || FText.Codec() == cdAnsi; }

  static QByteArrayView LineBreakUtf8(TLineBreak lineBreak) {
    switch (lineBreak) {
      case lbCRLF: return "\r\n";
      case lbCR: return "\r";
      default: return "\n";
    }
  }

  // The characters as UTF-8. Bytes that do not decode stay as they are, so lines that differ in
  // them differ in their keys too; UTF-16 that does not decode is marked by a byte no UTF-8 holds.
  QByteArrayView Utf8Of(const TLineSpan& span, QByteArrayView characters) {
    switch (FText.Codec()) {
      case cdUtf8: return characters;
      case cdAnsi:
        if (FText.IsSevenBit() || IsSevenBitBytes(characters)) return characters;
        FUtf8 = TEncoding::ANSI().Decode(characters, FText.Name()).toUtf8();
        return FUtf8;
      default:
        FUtf8 = FText.Decodes(span) ? FText.TextOf(span).toUtf8() : QByteArray("\xFF") + characters.toByteArray();
        return FUtf8;
    }
  }

  // The engine's key rule. Lower case is found through the characters, so a line that is not
  // UTF-8 has only its ASCII letters lowered, and its other bytes kept apart.
  QByteArrayView Normalized(QByteArrayView utf8) {
    if (FOptions == TDiffOptions{}) return utf8;
    if (!FOptions.IgnoreCase || IsSevenBitBytes(utf8) || IsWellFormedUtf8(utf8)) return KeyOf(utf8, FOptions, FScratch);
    TDiffOptions caseKept = FOptions;
    caseKept.IgnoreCase = false;
    FLowered = KeyOf(utf8, caseKept, FScratch).toByteArray();
    for (char& c : FLowered)
      if (c >= 'A' && c <= 'Z') c = char(c + 0x20);
    return FLowered;
  }

  const TMergeText& FText;
  const TDiffOptions FOptions;
  QByteArray FUtf8, FScratch, FLowered, FKey;
};

namespace {

// Where the key of each id lies, in eight bytes: the first byte of a line whose characters and
// break are the key, in a text held as single bytes, or (top bit set) a copy of a key the rule
// rewrote, after its length. A million keys cost 8 MB, not the 16 of a view each.
class TKeptKeys {
public:
  TKeptKeys(const TMergeText& base, const TMergeText& side, qsizetype expected)
      : FTexts{&base, &side} {
    FKeys.reserve(expected);
  }

  void Add(QByteArrayView key, bool inText) {
    if (inText) {
      FKeys.push_back(reinterpret_cast<std::uintptr_t>(key.data()));
      return;
    }
    const auto size = std::uint32_t(key.size());
    FRecord.resize(sizeof size);
    std::memcpy(FRecord.data(), &size, sizeof size);
    FRecord.append(key);
    FKeys.push_back(reinterpret_cast<std::uintptr_t>(FCopies.Keep(FRecord).data()) | kCopied);
  }

  bool Equals(std::int32_t id, QByteArrayView key) const {
    const std::uintptr_t kept = FKeys[std::size_t(id)];
    if (kept & kCopied) return CopyAt(kept) == key;
    return LineEquals(reinterpret_cast<const char*>(kept), key);
  }

  std::uint32_t HashOfKey(std::int32_t id) const {
    const std::uintptr_t kept = FKeys[std::size_t(id)];
    if (kept & kCopied) return HashOf(CopyAt(kept));
    return HashOf(LineFrom(reinterpret_cast<const char*>(kept)));
  }

private:
  static constexpr std::uintptr_t kCopied = std::uintptr_t(1) << (8 * sizeof(std::uintptr_t) - 1);

  // A key the rule rewrote, from its copy: the length, then the bytes.
  static QByteArrayView CopyAt(std::uintptr_t kept) {
    const char* record = reinterpret_cast<const char*>(kept & ~kCopied);
    std::uint32_t size;
    std::memcpy(&size, record, sizeof size);
    return QByteArrayView(record + sizeof size, size);
  }

  // The text whose bytes hold p, or null.
  const TMergeText* TextHolding(const char* p) const {
    for (const TMergeText* text : FTexts) {
      const QByteArrayView bytes = text->Text();
      if (p >= bytes.data() && p < bytes.data() + bytes.size()) return text;
    }
    return nullptr;
  }

  // The line that starts at p, with its break: the key kept as p.
  QByteArrayView LineFrom(const char* p) const {
    const TMergeText* text = TextHolding(p);
    if (!text) return {};
    const QByteArrayView bytes = text->Text();
    const TLineSpan span = TMergeText::TCursor(*text, p - bytes.data()).Next();
    return bytes.sliced(span.Begin, span.BreakEnd - span.Begin);
  }

  // The line that starts at p is the key: its bytes begin with the key, and the key's break (or
  // the text's end, for a key without one) ends it there.
  bool LineEquals(const char* p, QByteArrayView key) const {
    const TMergeText* text = TextHolding(p);
    if (!text) return false;
    const QByteArrayView rest(p, text->Text().data() + text->Text().size() - p);
    const qsizetype n = key.size();
    if (!rest.startsWith(key)) return false;
    if (n > 0 && key[n - 1] == '\n') return true;
    if (n > 0 && key[n - 1] == '\r') return rest.size() == n || rest[n] != '\n';
    return rest.size() == n;
  }

  const TMergeText* FTexts[2];
  std::vector<std::uintptr_t> FKeys;  // by id
  TRewrittenKeys FCopies;
  QByteArray FRecord;
};

// Lines of LOCAL and REMOTE mostly have the key of the BASE line after the one the line before
// them had. So each is compared with that BASE line and the few after it (lines removed on the
// side) before the table is asked.
class TBaseGuide {
public:
  TBaseGuide(const std::vector<std::int32_t>& baseIds, const TKeptKeys& kept) : FIds(baseIds), FKept(kept) {}

  // The id of the key when it is the key of one of the next BASE lines, or -1.
  std::int32_t IdOf(QByteArrayView key) {
    const std::size_t last = std::min(FNext + kReach, FIds.size());
    for (std::size_t k = FNext; k < last; ++k) {
      if (!FKept.Equals(FIds[k], key)) continue;
      FNext = k + 1;
      return FIds[k];
    }
    return -1;
  }

private:
  static constexpr std::size_t kReach = 4;
  const std::vector<std::int32_t>& FIds;
  const TKeptKeys& FKept;
  std::size_t FNext = 0;
};

// Numbers the lines of a text. Each line's key and hash are found kAhead lines before it is
// numbered, and its slot in the table fetched meanwhile: numbering a million lines is bound by
// memory latency, not by arithmetic. A line the guide knows skips the table.
void NumberText(const TMergeText& text, const TDiffOptions& options, TBaseGuide* guide, TKeyTable& table,
                TKeptKeys& kept, std::vector<std::int32_t>& ids) {
  constexpr std::size_t kAhead = 16;
  struct TAhead {
    QByteArrayView Key;
    bool InText = false;
    std::int32_t Known = -1;  // the id, when the guide knew it
    std::uint32_t Hash = 0;
    QByteArray Copy;  // holds a key that is not in the text
  };
  std::array<TAhead, kAhead> ahead;
  ids.resize(text.LineCount());
  const auto number = [&](std::size_t line) {
    TAhead& a = ahead[line % kAhead];
    if (a.Known >= 0) {
      ids[line] = a.Known;
      return;
    }
    bool added = false;
    const auto sameKey = [&](std::int32_t known) { return kept.Equals(known, a.Key); };
    const auto hashOf = [&](std::int32_t known) { return kept.HashOfKey(known); };
    ids[line] = table.Intern(a.Hash, sameKey, hashOf, added);
    if (added) kept.Add(a.Key, a.InText);
  };
  TMergeKeys::TKeyMaker keys(text, options);
  TMergeText::TCursor cursor(text);
  for (std::size_t line = 0; line < ids.size(); ++line) {
    if (line >= kAhead) number(line - kAhead);
    TAhead& a = ahead[line % kAhead];
    a.Key = keys.Key(cursor.Next(), a.InText);
    if (!a.InText) a.Key = a.Copy = a.Key.toByteArray();
    a.Known = guide ? guide->IdOf(a.Key) : -1;
    if (a.Known >= 0) continue;
    a.Hash = HashOf(a.Key);
    table.Prefetch(a.Hash);
  }
  for (std::size_t line = ids.size() > kAhead ? ids.size() - kAhead : 0; line < ids.size(); ++line) number(line);
}

}  // namespace

TLineIds NumberLines(const TMergeText& base, const TMergeText& side, const TDiffOptions& options) {
  TLineIds result;
  TKeyTable table(base.LineCount());
  TKeptKeys kept(base, side, base.LineCount() + base.LineCount() / 8);
  NumberText(base, options, nullptr, table, kept, result.Left);
  TBaseGuide guide(result.Left, kept);
  NumberText(side, options, &guide, table, kept, result.Right);
  result.DistinctCount = table.Count();
  return result;
}

TMergeKeys::TMergeKeys(const TMergeTexts& texts, const TDiffOptions& options) : FTexts(texts) {
  for (int side = 0; side < kMergeSides; ++side) FMakers[side] = std::make_unique<TKeyMaker>(*texts[side], options);
}

TMergeKeys::~TMergeKeys() = default;

bool TMergeKeys::Same(TMergeSide a, qint32 lineA, TMergeSide b, qint32 lineB) const {
  bool inText = false;
  const QByteArray keyA = FMakers[a]->Key(FTexts[a]->Line(lineA), inText).toByteArray();
  return FMakers[b]->Key(FTexts[b]->Line(lineB), inText) == keyA;
}

qint32 TMergeKeys::SameRun(TMergeSide a, qint32 lineA, TMergeSide b, qint32 lineB, qint32 count, int step) const {
  qint32 k = 0;
  while (k < count && Same(a, lineA + step * k, b, lineB + step * k)) ++k;
  return k;
}
