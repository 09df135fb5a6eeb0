#include "text/linestore.h"

#include "common/keptbytes.h"
#include "common/textlines.h"
#include "text/asciiscan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Lines per chunk: a change copies at most two chunks' tables, and a snapshot copies one pointer
// per chunk.
constexpr qsizetype kChunkLines = 1024;
// Edited lines go into blocks of at least this size.
constexpr qsizetype kAddedBlockBytes = 64 * 1024;
// Text is handed to the writer in pieces of about this size.
constexpr qsizetype kWritePiece = 1 << 20;

constexpr qint64 kMaxOffset = std::numeric_limits<quint32>::max();

qsizetype EndLength(TLineBreak end) { return LineBreakBytes(end).size(); }

bool IsAscii(QByteArrayView bytes) {
  return AsciiRunLength(reinterpret_cast<const uchar*>(bytes.data()), bytes.size()) == bytes.size();
}

bool IsUtf8Encoder(const TEncoding& encoder) { return dynamic_cast<const TUTF8Encoding*>(&encoder) != nullptr; }

}  // namespace

QByteArrayView LineBreakBytes(TLineBreak lineBreak) {
  switch (lineBreak) {
    case lbCRLF: return "\r\n";
    case lbLF: return "\n";
    case lbCR: return "\r";
    default: return {};
  }
}

QString DecodeKeptUtf8(QByteArrayView utf8) {
  return IsAscii(utf8) ? QString::fromLatin1(utf8) : keptbytes::DecodeUtf8(utf8);
}

// ---------------------------------------------------------------------------------------------
// Blocks, chunks and references

// Bytes lines point into. A file's text is never changed; an added block only grows, by the
// thread that changes the store, into room no line points at yet, so readers of older lines on
// other threads never see a byte change.
struct TLineStore::TBlock {
  QByteArray Text;                  // a file's text
  std::unique_ptr<char[]> Added;    // or the room of an added block
  const char* Data = nullptr;
  qsizetype Capacity = 0;
  qsizetype Used = 0;

  static std::shared_ptr<TBlock> OfText(QByteArray text) {
    auto block = std::make_shared<TBlock>();
    block->Text = std::move(text);
    block->Data = block->Text.constData();
    block->Capacity = block->Used = block->Text.size();
    return block;
  }
  static std::shared_ptr<TBlock> WithRoom(qsizetype capacity) {
    auto block = std::make_shared<TBlock>();
    block->Added = std::make_unique<char[]>(size_t(std::max<qsizetype>(capacity, 1)));
    block->Data = block->Added.get();
    block->Capacity = capacity;
    return block;
  }
  // Appends the bytes and returns where they start.
  qint64 Append(QByteArrayView bytes) {
    if (!bytes.isEmpty()) std::memcpy(Added.get() + Used, bytes.data(), size_t(bytes.size()));
    const qint64 at = Used;
    Used += bytes.size();
    return at;
  }
};

// Offsets of a chunk's lines: two bytes each while they all fit, four once one does not. Most
// chunks hold lines of less than 64 bytes on average, and a million lines save 2 MB a side.
class TOffsets {
public:
  quint32 operator[](size_t k) const { return FWide ? FWords[k] : FHalves[k]; }
  size_t size() const { return FWide ? FWords.size() : FHalves.size(); }
  bool empty() const { return size() == 0; }
  void push_back(quint32 offset) {
    if (!FWide && offset > 0xFFFF) Widen();
    if (FWide) FWords.push_back(offset);
    else FHalves.push_back(quint16(offset));
  }
  void reserve(size_t count) { FWide ? FWords.reserve(count) : FHalves.reserve(count); }
  void shrink_to_fit() { FWide ? FWords.shrink_to_fit() : FHalves.shrink_to_fit(); }
  size_t Bytes() const { return FHalves.capacity() * sizeof(quint16) + FWords.capacity() * sizeof(quint32); }

private:
  void Widen() {
    FWords.reserve(FHalves.capacity());
    FWords.assign(FHalves.begin(), FHalves.end());
    FHalves = {};
    FWide = true;
  }

  std::vector<quint16> FHalves;
  std::vector<quint32> FWords;
  bool FWide = false;
};

// Up to kChunkLines lines of one block. Offsets count from Base. Without Starts every line but the
// first starts right after the bytes of the previous line's break, which the block holds there.
struct TLineStore::TChunk {
  std::shared_ptr<const TBlock> Block;
  qint64 Base = 0;
  TOffsets Ends;
  TOffsets Starts;
  std::vector<quint8> Kinds;  // four 2-bit line ends to a byte
  std::array<qint32, 4> Counts{};

  qsizetype size() const { return qsizetype(Ends.size()); }
  bool Contiguous() const { return Starts.empty(); }
  TLineBreak Kind(qsizetype k) const { return TLineBreak((Kinds[size_t(k >> 2)] >> ((k & 3) * 2)) & 3); }
  void SetKind(qsizetype k, TLineBreak end) {
    --Counts[Kind(k)];
    ++Counts[end];
    quint8& byte = Kinds[size_t(k >> 2)];
    byte = quint8((byte & ~(3 << ((k & 3) * 2))) | (end << ((k & 3) * 2)));
  }
  qint64 RelativeStart(qsizetype k) const {
    if (!Contiguous()) return Starts[size_t(k)];
    return k == 0 ? 0 : qint64(Ends[size_t(k - 1)]) + EndLength(Kind(k - 1));
  }
  QByteArrayView Line(qsizetype k) const {
    const qint64 start = RelativeStart(k);
    return {Block->Data + Base + start, qint64(Ends[size_t(k)]) - start};
  }
  // Every line gets its start written down: needed before a break's kind changes.
  void MakeStartsExplicit() {
    if (!Contiguous()) return;
    TOffsets starts;
    starts.reserve(Ends.size());
    for (qsizetype k = 0; k < size(); ++k) starts.push_back(quint32(RelativeStart(k)));
    Starts = std::move(starts);
  }
  void Push(qint64 end, TLineBreak kind) {
    const qsizetype k = size();
    Ends.push_back(quint32(end));
    if ((k & 3) == 0) Kinds.push_back(0);
    Kinds.back() |= quint8(kind << ((k & 3) * 2));
    ++Counts[kind];
  }
  void Reserve(qsizetype lines) {
    Ends.reserve(size_t(lines));
    Kinds.reserve(size_t((lines + 3) / 4));
  }
  qsizetype Bytes() const {
    return qsizetype(sizeof(TChunk) + 16 + Ends.Bytes() + Starts.Bytes() + Kinds.capacity());
  }
};

// A line to be placed: where its bytes are and the break it gets.
struct TLineStore::TRef {
  const std::shared_ptr<const TBlock>* Block;
  qint64 Start;
  qint64 Length;
  TLineBreak End;
};

// Packs references into chunks, in order: a chunk takes lines of one block while their offsets
// fit, and stays contiguous while each line follows the previous one's break.
class TLineStore::TBuilder {
public:
  explicit TBuilder(qsizetype expected) : FLeft(expected) {}

  void Add(const TRef& ref) {
    if (FChunk && !Fits(ref)) Finish();
    if (!FChunk) Begin(ref);
    const qint64 start = ref.Start - FChunk->Base;
    const qint64 end = start + ref.Length;
    if (end > kMaxOffset) throw std::length_error("a line of 4 GB or more");
    if (FChunk->Contiguous() && FChunk->size() > 0 && !Follows(start)) FChunk->MakeStartsExplicit();
    if (!FChunk->Contiguous()) FChunk->Starts.push_back(quint32(start));
    FChunk->Push(end, ref.End);
    --FLeft;
  }

  std::vector<TChunkPtr> Take() {
    Finish();
    return std::move(FChunks);
  }

private:
  bool Fits(const TRef& ref) const {
    return FChunk->Block.get() == ref.Block->get() && FChunk->size() < kChunkLines && ref.Start >= FChunk->Base &&
           ref.Start + ref.Length - FChunk->Base <= kMaxOffset;
  }
  // The line at start follows the chunk's last line and the bytes of that line's break.
  bool Follows(qint64 start) const {
    const qsizetype last = FChunk->size() - 1;
    const TLineBreak end = FChunk->Kind(last);
    const qint64 breakAt = FChunk->Base + FChunk->Ends[size_t(last)];
    if (start != FChunk->Ends[size_t(last)] + EndLength(end)) return false;
    const QByteArrayView bytes = LineBreakBytes(end);
    return bytes.isEmpty() || (breakAt + bytes.size() <= FChunk->Block->Used &&
                               std::memcmp(FChunk->Block->Data + breakAt, bytes.data(), size_t(bytes.size())) == 0);
  }
  void Begin(const TRef& ref) {
    FChunk = std::make_shared<TChunk>();
    FChunk->Block = *ref.Block;
    FChunk->Base = ref.Start;
    FChunk->Reserve(std::min(kChunkLines, std::max<qsizetype>(FLeft, 1)));
  }
  void Finish() {
    if (!FChunk) return;
    // A chunk cut short (by a line of another block) gives back the room it did not fill.
    FChunk->Ends.shrink_to_fit();
    FChunk->Kinds.shrink_to_fit();
    FChunk->Starts.shrink_to_fit();
    FChunks.push_back(std::move(FChunk));
  }

  std::vector<TChunkPtr> FChunks;
  std::shared_ptr<TChunk> FChunk;
  qsizetype FLeft;
};

// Reads the lines of a store in ascending order, a chunk at a time.
namespace {
template <class Chunk>
class TCursor {
public:
  TCursor(const std::vector<std::shared_ptr<const Chunk>>& chunks, const std::vector<qsizetype>& first)
      : FChunks(chunks), FFirst(first) {}
  // The chunk that holds the line, and the line's place in it.
  const Chunk& At(qsizetype line, qsizetype& k) {
    if (line < FFirst[FIndex] || line >= FFirst[FIndex] + FChunks[FIndex]->size())
      FIndex = size_t(std::upper_bound(FFirst.begin(), FFirst.end(), line) - FFirst.begin() - 1);
    k = line - FFirst[FIndex];
    return *FChunks[FIndex];
  }

private:
  const std::vector<std::shared_ptr<const Chunk>>& FChunks;
  const std::vector<qsizetype>& FFirst;
  size_t FIndex = 0;
};
}  // namespace

// ---------------------------------------------------------------------------------------------

TLineStore::TLineStore() = default;
TLineStore::~TLineStore() = default;
// A copy shares the chunks and the blocks; it writes its edits into blocks of its own.
TLineStore::TLineStore(const TLineStore& other)
    : FChunks(other.FChunks), FFirst(other.FFirst), FCount(other.FCount), FUsualEnd(other.FUsualEnd) {}
TLineStore& TLineStore::operator=(const TLineStore& other) {
  if (this == &other) return *this;
  FChunks = other.FChunks;
  FFirst = other.FFirst;
  FCount = other.FCount;
  FUsualEnd = other.FUsualEnd;
  FAdded.reset();
  return *this;
}
TLineStore::TLineStore(TLineStore&&) noexcept = default;
TLineStore& TLineStore::operator=(TLineStore&&) noexcept = default;

TLineStore::TLineStore(QByteArray utf8) {
  if (utf8.isEmpty()) return;
  const std::shared_ptr<const TBlock> block = TBlock::OfText(std::move(utf8));
  const char* const text = block->Data;
  const char* const end = text + block->Used;
  // Every line follows the previous one's break: the chunks are contiguous as they are made.
  std::shared_ptr<TChunk> chunk;
  for (TByteLineScanner scanner(text, end); !scanner.AtEnd();) {
    const auto [lineBegin, lineEnd] = scanner.Next();
    TLineBreak kind = lbNone;
    if (lineEnd != end) kind = *lineEnd == '\n' ? lbLF : lineEnd + 1 != end && lineEnd[1] == '\n' ? lbCRLF : lbCR;
    if (chunk && (chunk->size() == kChunkLines || lineEnd - text - chunk->Base > kMaxOffset))
      FChunks.push_back(std::move(chunk));
    if (!chunk) {
      chunk = std::make_shared<TChunk>();
      chunk->Block = block;
      chunk->Base = lineBegin - text;
      // No more lines are left than bytes, and one: the text need not be counted first.
      chunk->Reserve(std::min(kChunkLines, qsizetype(end - lineBegin) + 1));
    }
    const qint64 relativeEnd = lineEnd - text - chunk->Base;
    if (relativeEnd > kMaxOffset) throw std::length_error("a line of 4 GB or more");
    chunk->Push(relativeEnd, kind);
  }
  FChunks.push_back(std::move(chunk));
  Reindex();
}

TLineStore::TLineStore(const QStringList& lines, const TLineBreakStyle& style) : FUsualEnd(style.Break) {
  std::vector<TRef> refs = RefsOfTexts(lines);
  for (TRef& ref : refs) ref.End = TLineBreak(style.Break);
  if (!style.FinalBreak && !refs.empty() && refs.back().Length > 0) refs.back().End = lbNone;
  TBuilder builder(qsizetype(refs.size()));
  for (const TRef& ref : refs) builder.Add(ref);
  FChunks = builder.Take();
  Reindex();
}

void TLineStore::Reindex() {
  FFirst.resize(FChunks.size());
  qsizetype first = 0;
  for (size_t c = 0; c < FChunks.size(); ++c) {
    FFirst[c] = first;
    first += FChunks[c]->size();
  }
  FCount = first;
}

std::pair<qsizetype, qsizetype> TLineStore::Locate(qsizetype line) const {
  const auto c = qsizetype(std::upper_bound(FFirst.begin(), FFirst.end(), line) - FFirst.begin() - 1);
  return {c, line - FFirst[size_t(c)]};
}

const TLineStore::TChunk& TLineStore::ChunkOf(qsizetype line, qsizetype& index) const {
  const auto [c, k] = Locate(line);
  index = k;
  return *FChunks[size_t(c)];
}

QByteArrayView TLineStore::Utf8(qsizetype line) const {
  qsizetype k = 0;
  return ChunkOf(line, k).Line(k);
}

QString TLineStore::Text(qsizetype line) const { return DecodeKeptUtf8(Utf8(line)); }

TLineBreak TLineStore::End(qsizetype line) const {
  qsizetype k = 0;
  return ChunkOf(line, k).Kind(k);
}

bool TLineStore::IsEmptyLine(qsizetype line) const { return Utf8(line).isEmpty(); }

QByteArrayView TLineStore::TReader::Line(qsizetype index) {
  if (index < FFirst || index >= FEnd) {
    FChunk = FStore->Locate(index).first;
    FFirst = FStore->FFirst[size_t(FChunk)];
    FEnd = FFirst + FStore->FChunks[size_t(FChunk)]->size();
  }
  return FStore->FChunks[size_t(FChunk)]->Line(index - FFirst);
}

QStringList TLineStore::Texts() const {
  QStringList texts;
  texts.reserve(FCount);
  ForEachLine(0, FCount, [&texts](QByteArrayView line) { texts.append(DecodeKeptUtf8(line)); });
  return texts;
}

void TLineStore::ForEachLine(qsizetype first, qsizetype count,
                             const std::function<void(QByteArrayView)>& lineFound) const {
  if (count <= 0) return;
  auto [c, k] = Locate(first);
  for (qsizetype left = count; left > 0; ++c, k = 0) {
    const TChunk& chunk = *FChunks[size_t(c)];
    for (; k < chunk.size() && left > 0; ++k, --left) lineFound(chunk.Line(k));
  }
}

std::array<qsizetype, 4> TLineStore::Counts() const {
  std::array<qsizetype, 4> counts{};
  for (const TChunkPtr& chunk : FChunks)
    for (int kind = 0; kind < 4; ++kind) counts[size_t(kind)] += chunk->Counts[size_t(kind)];
  return counts;
}

qsizetype TLineStore::FirstWith(TLineBreak end) const {
  for (size_t c = 0; c < FChunks.size(); ++c) {
    if (FChunks[c]->Counts[end] == 0) continue;
    for (qsizetype k = 0; k < FChunks[c]->size(); ++k)
      if (FChunks[c]->Kind(k) == end) return FFirst[c] + k;
  }
  return -1;
}

TLineBreakStyle TLineStore::Style() const {
  TLineBreakStyle style;
  style.Break = FUsualEnd;
  if (FCount == 0) return style;
  style.FinalBreak = End(FCount - 1) != lbNone;
  // Every line but the last ends with a break: the first line's is the text's first one.
  if (End(0) != lbNone) style.Break = TLineBreak(End(0));
  const std::array<qsizetype, 4> counts = Counts();
  style.Mixed = (counts[lbCRLF] > 0) + (counts[lbLF] > 0) + (counts[lbCR] > 0) > 1;
  return style;
}

TLineBreak TLineStore::CommonEnd() const {
  const std::array<qsizetype, 4> counts = Counts();
  if (counts[lbCRLF] + counts[lbLF] + counts[lbCR] == 0) return FUsualEnd;
  // The most common kind; of kinds as common, the one that comes first.
  TLineBreak common = lbLF;
  for (TLineBreak kind : {lbCRLF, lbCR}) {
    if (counts[kind] == 0 || counts[kind] < counts[common]) continue;
    if (counts[kind] > counts[common] || counts[common] == 0 || FirstWith(kind) < FirstWith(common)) common = kind;
  }
  return common;
}

// ---------------------------------------------------------------------------------------------
// Changes

void TLineStore::SetEnd(qsizetype line, TLineBreak end) {
  const auto [c, k] = Locate(line);
  const TChunk& chunk = *FChunks[size_t(c)];
  if (chunk.Kind(k) == end) return;
  // A chunk nobody else holds is changed in place; a shared one is copied first.
  std::shared_ptr<TChunk> own = FChunks[size_t(c)].use_count() == 1 ? std::const_pointer_cast<TChunk>(FChunks[size_t(c)])
                                                                     : std::make_shared<TChunk>(chunk);
  if (k + 1 < own->size()) own->MakeStartsExplicit();
  own->SetKind(k, end);
  FChunks[size_t(c)] = std::move(own);
}

std::vector<TLineStore::TRef> TLineStore::RefsOf(qsizetype start, qsizetype count) const {
  std::vector<TRef> refs;
  refs.reserve(size_t(count));
  if (count <= 0) return refs;
  auto [c, k] = Locate(start);
  for (qsizetype left = count; left > 0; ++c, k = 0) {
    const TChunk& chunk = *FChunks[size_t(c)];
    for (; k < chunk.size() && left > 0; ++k, --left) {
      const QByteArrayView line = chunk.Line(k);
      refs.push_back({&chunk.Block, line.data() - chunk.Block->Data, line.size(), chunk.Kind(k)});
    }
  }
  return refs;
}

// Writes the texts into the store's added block (a new one when they do not fit) and refers to
// them. A block is started only for this store; copies start blocks of their own.
std::vector<TLineStore::TRef> TLineStore::RefsOfTexts(const QStringList& lines) {
  std::vector<QByteArray> encoded;
  encoded.reserve(size_t(lines.size()));
  qsizetype bytes = 0;
  for (const QString& line : lines) {
    encoded.push_back(keptbytes::EncodeUtf8(line));
    bytes += encoded.back().size();
  }
  if (!FAdded || FAdded->Capacity - FAdded->Used < bytes) FAdded = TBlock::WithRoom(std::max(kAddedBlockBytes, bytes));
  // Only the store that started the block appends to it.
  auto* const block = const_cast<TBlock*>(FAdded.get());
  std::vector<TRef> refs;
  refs.reserve(encoded.size());
  for (const QByteArray& line : encoded) refs.push_back({&FAdded, block->Append(line), line.size(), lbLF});
  return refs;
}

void TLineStore::Splice(qsizetype start, qsizetype count, const std::vector<TRef>& refs) {
  // The chunks the range touches are rebuilt with the lines they keep around it; the others stay.
  size_t firstChunk = FChunks.size(), lastChunk = FChunks.size();  // [first, last)
  qsizetype head = 0, tail = 0;  // lines kept before and after the range in those chunks
  if (start < FCount) {
    const auto [c, k] = Locate(start);
    firstChunk = size_t(c);
    head = k;
  }
  if (count > 0) {
    const auto [c, k] = Locate(start + count - 1);
    lastChunk = size_t(c) + 1;
    tail = FChunks[size_t(c)]->size() - k - 1;
  } else {
    lastChunk = firstChunk;
    if (head > 0) lastChunk = firstChunk + 1, tail = FChunks[firstChunk]->size() - head;
  }
  std::vector<TRef> lines = RefsOf(start - head, head);
  lines.insert(lines.end(), refs.begin(), refs.end());
  const std::vector<TRef> after = RefsOf(start + count, tail);
  lines.insert(lines.end(), after.begin(), after.end());
  TBuilder builder(qsizetype(lines.size()));
  for (const TRef& ref : lines) builder.Add(ref);
  std::vector<TChunkPtr> built = builder.Take();
  FChunks.erase(FChunks.begin() + qsizetype(firstChunk), FChunks.begin() + qsizetype(lastChunk));
  FChunks.insert(FChunks.begin() + qsizetype(firstChunk), built.begin(), built.end());
  Reindex();
}

// Only the last line goes without a break, and only where the side's text ended without one
// before; an empty last line needs its break to be read back as a line.
void TLineStore::KeepEnd(bool endedWithoutBreak, TLineBreak common) {
  if (FCount == 0) return;
  const qsizetype open = FirstWith(lbNone);
  if (open >= 0 && open + 1 < FCount) SetEnd(open, common);
  const bool withoutBreak = endedWithoutBreak && !IsEmptyLine(FCount - 1);
  if (withoutBreak) SetEnd(FCount - 1, lbNone);
  else if (End(FCount - 1) == lbNone) SetEnd(FCount - 1, common);
}

// A lone CR followed by an empty line's LF would read back as one CR LF, and the empty line would
// be lost: such an empty line ends with a CR too. Looks at the lines first..last.
void TLineStore::KeepLinesApart(qsizetype first, qsizetype last) {
  TCursor<TChunk> cursor(FChunks, FFirst);
  for (qsizetype i = std::max<qsizetype>(first, 0); i <= last && i + 1 < FCount; ++i) {
    qsizetype k = 0, next = 0;
    if (cursor.At(i, k).Kind(k) != lbCR) continue;
    const TChunk& chunk = cursor.At(i + 1, next);
    if (chunk.Kind(next) == lbLF && chunk.Line(next).isEmpty()) SetEnd(i + 1, lbCR);
  }
}

void TLineStore::ReplaceRefs(qsizetype start, qsizetype count, std::vector<TRef> refs) {
  const TLineBreak common = CommonEnd();
  const bool endedWithoutBreak = FCount > 0 && End(FCount - 1) == lbNone;
  const qsizetype kept = std::min(count, qsizetype(refs.size()));
  if (kept > 0) {
    TCursor<TChunk> cursor(FChunks, FFirst);
    for (qsizetype j = 0; j < kept; ++j) {
      qsizetype k = 0;
      refs[size_t(j)].End = cursor.At(start + j, k).Kind(k);
    }
  }
  for (size_t j = size_t(kept); j < refs.size(); ++j) refs[j].End = common;
  Splice(start, count, refs);
  KeepEnd(endedWithoutBreak, common);
  KeepLinesApart(start - 1, start + qsizetype(refs.size()));
}

void TLineStore::SetLine(qsizetype line, QStringView text) {
  const TLineBreak common = CommonEnd();
  const bool endedWithoutBreak = End(FCount - 1) == lbNone;
  std::vector<TRef> refs = RefsOfTexts({text.toString()});
  refs[0].End = End(line);
  Splice(line, 1, refs);
  if (!text.isEmpty()) return;
  KeepEnd(endedWithoutBreak, common);
  KeepLinesApart(line - 1, line + 1);
}

void TLineStore::Replace(qsizetype start, qsizetype count, const QStringList& lines) {
  ReplaceRefs(start, count, RefsOfTexts(lines));
}

void TLineStore::Replace(qsizetype start, qsizetype count, const TLineStore& from, qsizetype fromStart,
                         qsizetype fromCount) {
  // The source's chunks stay alive while their lines are placed, also when the source is this store.
  const std::vector<TChunkPtr> sourceChunks = from.FChunks;
  ReplaceRefs(start, count, from.RefsOf(fromStart, fromCount));
}

void TLineStore::Assign(const TLineStore& from, const QList<qsizetype>& breakFrom) {
  const std::vector<TChunkPtr> sourceChunks = from.FChunks;
  const TLineBreak common = CommonEnd();
  const bool endedWithoutBreak = FCount > 0 && End(FCount - 1) == lbNone;
  std::vector<TRef> refs = from.RefsOf(0, from.size());
  TCursor<TChunk> cursor(FChunks, FFirst);
  for (size_t i = 0; i < refs.size(); ++i) {
    qsizetype k = 0;
    refs[i].End = breakFrom[qsizetype(i)] >= 0 ? cursor.At(breakFrom[qsizetype(i)], k).Kind(k) : common;
  }
  TBuilder builder(qsizetype(refs.size()));
  for (const TRef& ref : refs) builder.Add(ref);
  FChunks = builder.Take();
  Reindex();
  KeepEnd(endedWithoutBreak, common);
  KeepLinesApart(0, FCount);
}

TLineStore TLineStore::Slice(qsizetype start, qsizetype count) const {
  TLineStore slice;
  slice.FUsualEnd = FUsualEnd;
  if (start == 0 && count == FCount) slice = *this;
  if (count <= 0 || slice.FCount > 0) return slice;
  auto [c, k] = Locate(start);
  for (qsizetype left = count; left > 0; ++c, k = 0) {
    const TChunkPtr& chunk = FChunks[size_t(c)];
    const qsizetype take = std::min(chunk->size() - k, left);
    left -= take;
    if (k == 0 && take == chunk->size()) {
      slice.FChunks.push_back(chunk);
      continue;
    }
    TBuilder builder(take);
    for (const TRef& ref : RefsOf(FFirst[size_t(c)] + k, take)) builder.Add(ref);
    for (TChunkPtr& built : builder.Take()) slice.FChunks.push_back(std::move(built));
  }
  slice.Reindex();
  return slice;
}

void TLineStore::Restore(qsizetype start, qsizetype count, const TLineStore& lines) {
  if (start == 0 && count == FCount) {
    *this = lines;
    return;
  }
  if (count == 0 && lines.isEmpty()) return;
  // The lines' chunks stay alive while they are placed, also when they are this store's.
  const std::vector<TChunkPtr> sourceChunks = lines.FChunks;
  Splice(start, count, lines.RefsOf(0, lines.size()));
}

// ---------------------------------------------------------------------------------------------
// Comparing

namespace {
// Calls same(a line, b line, a end, b end) for every line of two stores of equal size until it
// returns false; chunks that both share at the same place are skipped.
template <class Chunk, class Same>
bool AllLines(const std::vector<std::shared_ptr<const Chunk>>& a, const std::vector<std::shared_ptr<const Chunk>>& b,
              qsizetype count, Same same) {
  size_t ca = 0, cb = 0;
  qsizetype ka = 0, kb = 0;
  for (qsizetype line = 0; line < count;) {
    if (ka == 0 && kb == 0 && a[ca] == b[cb]) {  // the very same lines
      line += a[ca]->size();
      ++ca;
      ++cb;
      continue;
    }
    if (!same(a[ca]->Line(ka), b[cb]->Line(kb), a[ca]->Kind(ka), b[cb]->Kind(kb))) return false;
    ++line;
    if (++ka == a[ca]->size()) ka = 0, ++ca;
    if (++kb == b[cb]->size()) kb = 0, ++cb;
  }
  return true;
}
}  // namespace

bool TLineStore::SameLines(const TLineStore& other) const {
  return FCount == other.FCount &&
         AllLines(FChunks, other.FChunks, FCount,
                  [](QByteArrayView x, QByteArrayView y, TLineBreak, TLineBreak) { return x == y; });
}

bool operator==(const TLineStore& a, const TLineStore& b) {
  return a.FCount == b.FCount &&
         AllLines(a.FChunks, b.FChunks, a.FCount,
                  [](QByteArrayView x, QByteArrayView y, TLineBreak ex, TLineBreak ey) { return ex == ey && x == y; });
}

// Lines alike at the start and at the end: whole chunks that both hold at the same place first,
// then line by line.
template <class Same>
std::pair<qsizetype, qsizetype> TLineStore::EndsAlike(const TLineStore& was, Same same) const {
  const qsizetype common = std::min(FCount, was.FCount);
  // From the start: whole chunks while both hold the same one at the same line.
  qsizetype prefix = 0;
  for (size_t c = 0; c < FChunks.size() && c < was.FChunks.size() && FChunks[c] == was.FChunks[c]; ++c)
    prefix += FChunks[c]->size();
  prefix = std::min(prefix, common);
  if (prefix < common) {
    TCursor<TChunk> mine(FChunks, FFirst), theirs(was.FChunks, was.FFirst);
    for (; prefix < common; ++prefix) {
      qsizetype a = 0, b = 0;
      const TChunk& x = mine.At(prefix, a);
      const TChunk& y = theirs.At(prefix, b);
      if (!same(x, a, y, b)) break;
    }
  }
  // From the end, within the lines the prefix left.
  qsizetype suffix = 0;
  for (size_t c = 1; c <= FChunks.size() && c <= was.FChunks.size() && FChunks[FChunks.size() - c] == was.FChunks[was.FChunks.size() - c]; ++c)
    suffix += FChunks[FChunks.size() - c]->size();
  suffix = std::min(suffix, common - prefix);
  for (; suffix < common - prefix; ++suffix) {
    qsizetype a = 0, b = 0;
    const TChunk& x = ChunkOf(FCount - 1 - suffix, a);
    const TChunk& y = was.ChunkOf(was.FCount - 1 - suffix, b);
    if (!same(x, a, y, b)) break;
  }
  return {prefix, suffix};
}

namespace {
// The very same bytes: what a change of a copy left where it was.
template <class Chunk>
bool SameBytes(const Chunk& x, qsizetype a, const Chunk& y, qsizetype b) {
  const QByteArrayView one = x.Line(a), other = y.Line(b);
  return one.data() == other.data() && one.size() == other.size();
}
}  // namespace

std::pair<qsizetype, qsizetype> TLineStore::SharedEnds(const TLineStore& was) const {
  return EndsAlike(was, SameBytes<TChunk>);
}

std::pair<qsizetype, qsizetype> TLineStore::ExactEnds(const TLineStore& was) const {
  return EndsAlike(was, [](const TChunk& x, qsizetype a, const TChunk& y, qsizetype b) {
    return x.Kind(a) == y.Kind(b) && SameBytes(x, a, y, b);
  });
}

std::shared_ptr<const void> TLineStore::OwnerOf(qsizetype line) const {
  qsizetype k = 0;
  return ChunkOf(line, k).Block;
}

// ---------------------------------------------------------------------------------------------
// Writing

void TLineStore::Write(const TEncoding& encoder, const std::function<void(QByteArrayView)>& write) const {
  write(encoder.GetPreamble());
  const bool utf8 = IsUtf8Encoder(encoder);
  const bool ansi = &encoder == &TEncoding::ANSI();
  QByteArray bytes;  // what is ready to go
  QByteArray text;   // UTF-8 waiting to be converted to the encoding
  const auto convert = [&] {
    if (text.isEmpty()) return;
    bytes += encoder.Encode(DecodeKeptUtf8(text));
    text.resize(0);
  };
  const auto flush = [&] {
    convert();
    if (!bytes.isEmpty()) write(bytes);
    bytes.resize(0);
  };
  // Bytes in the side's UTF-8: as they are where the encoding holds them so, otherwise converted.
  const auto add = [&](QByteArrayView piece) {
    if (utf8 || (ansi && IsAscii(piece))) {
      convert();
      if (piece.size() >= kWritePiece) {
        flush();
        write(piece);
      } else {
        bytes += piece;
      }
    } else {
      text += piece;
      if (text.size() >= kWritePiece) convert();
    }
    if (bytes.size() >= kWritePiece) flush();
  };
  for (const TChunkPtr& chunk : FChunks) {
    const qsizetype last = chunk->size() - 1;
    if (chunk->Contiguous()) {
      // The lines and the breaks between them lie in the block as they are written.
      const QByteArrayView first = chunk->Line(0);
      const char* const end = chunk->Block->Data + chunk->Base + chunk->Ends[size_t(last)];
      add(QByteArrayView(first.data(), end - first.data()));
    } else {
      for (qsizetype k = 0; k < last; ++k) {
        add(chunk->Line(k));
        add(LineBreakBytes(chunk->Kind(k)));
      }
      add(chunk->Line(last));
    }
    add(LineBreakBytes(chunk->Kind(last)));
  }
  flush();
}

QByteArray TLineStore::Bytes(const TEncoding& encoder) const {
  QByteArray bytes;
  Write(encoder, [&bytes](QByteArrayView piece) { bytes += piece; });
  return bytes;
}

bool TLineStore::CanEncode(const TEncoding& encoder) const {
  if (IsUtf8Encoder(encoder)) return true;
  bool can = true;
  const bool ansi = &encoder == &TEncoding::ANSI();
  ForEachLine(0, FCount, [&](QByteArrayView line) {
    if (can && !(ansi && IsAscii(line))) can = encoder.CanEncode(DecodeKeptUtf8(line));
  });
  return can;
}

// ---------------------------------------------------------------------------------------------
// Memory

qsizetype TLineStore::TableBytes() const {
  qsizetype bytes = qsizetype(sizeof(TLineStore) + FChunks.capacity() * sizeof(TChunkPtr) +
                              FFirst.capacity() * sizeof(qsizetype));
  for (const TChunkPtr& chunk : FChunks) bytes += chunk->Bytes();
  return bytes;
}

qsizetype TLineStore::TableBytesApartFrom(const TLineStore& other) const {
  std::vector<const TChunk*> shared;
  shared.reserve(other.FChunks.size());
  for (const TChunkPtr& chunk : other.FChunks) shared.push_back(chunk.get());
  std::sort(shared.begin(), shared.end());
  qsizetype bytes = qsizetype(sizeof(TLineStore) + FChunks.capacity() * sizeof(TChunkPtr) +
                              FFirst.capacity() * sizeof(qsizetype));
  for (const TChunkPtr& chunk : FChunks)
    if (!std::binary_search(shared.begin(), shared.end(), chunk.get())) bytes += chunk->Bytes();
  return bytes;
}

qsizetype TLineStore::HeldBytes(const QList<const TLineStore*>& stores) {
  std::vector<const TChunk*> chunks;
  std::vector<const TBlock*> blocks;
  qsizetype bytes = 0;
  for (const TLineStore* store : stores) {
    bytes += qsizetype(sizeof(TLineStore) + store->FChunks.capacity() * sizeof(TChunkPtr) +
                       store->FFirst.capacity() * sizeof(qsizetype));
    for (const TChunkPtr& chunk : store->FChunks) chunks.push_back(chunk.get());
    if (store->FAdded) blocks.push_back(store->FAdded.get());
  }
  std::sort(chunks.begin(), chunks.end());
  chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
  for (const TChunk* chunk : chunks) {
    bytes += chunk->Bytes();
    blocks.push_back(chunk->Block.get());
  }
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  for (const TBlock* block : blocks) bytes += qsizetype(sizeof(TBlock)) + block->Capacity;
  return bytes;
}

TLineStore StoreOfText(QStringView text) { return TLineStore(keptbytes::EncodeUtf8(text)); }

void WriteTextFile(const QString& path, const TLineStore& text, const TEncoding& encoder) {
  WriteFileKeepingProperties(path, [&text, &encoder](const TWriteSink& write) { text.Write(encoder, write); });
}

TLoadedLines LoadLineStore(const QString& path, const TReadProgress& progress) {
  TUtf8Text text = LoadTextFileAsUtf8(path, progress);
  return {TLineStore(std::move(text.Text)), std::move(text.Format), text.Digest};
}
