#pragma once
// A side's lines in little more memory than its file: the text is held once, as UTF-8, in shared
// blocks that never change where a line points, and each line is a few bytes in a table of chunks
// (where it starts, where it ends, the break that ends it). Strings are made only for the lines
// that are asked for. Copying a store is a snapshot: both share every chunk and block, and a
// change copies only the chunks it touches.
//
// A file in a 7-bit or UTF-8 encoding is its own bytes here, bytes that do not decode included;
// any other encoding is held as the UTF-8 of its text. A byte that does not decode is, as a string,
// its kept-byte unit (common/keptbytes.h) and is written back as the same byte.
//
// Line breaks follow the rules of a side that keeps its file's bytes: a line that replaces another
// takes the break of the line it replaces, an inserted line the side's most common break; only
// the last line may end without a break, and only when the side's text ended without one and the
// line is not empty (an empty last line needs its break to be read back); and an empty line after
// a lone CR ends with a CR too, so that the two are not read back as one CR LF. Written unchanged,
// a store gives its file's bytes.
//
// A store may be read from several threads at once while nobody changes it; a copy may be changed
// on one thread while other copies are read on others.

#include "text/encoding.h"
#include "text/linebreaks.h"
#include "text/textfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The bytes of a break (none for lbNone).
QByteArrayView LineBreakBytes(TLineBreak lineBreak);

// A line of a side's UTF-8 as a string: common/keptbytes.h's decoding, with 7-bit text taken as it is.
QString DecodeKeptUtf8(QByteArrayView utf8);

class TLineStore {
public:
  TLineStore();
  // The lines of a text held as UTF-8 (see above), each with the break it ended with in the
  // text; a final break adds no empty line. The text is shared, not copied.
  explicit TLineStore(QByteArray utf8);
  // Lines given as strings, each ending with the style's break, the last one with none when the
  // style has no final break and the line is not empty. Without lines, the style's break is the
  // one that lines added later take.
  TLineStore(const QStringList& lines, const TLineBreakStyle& style);
  ~TLineStore();
  TLineStore(const TLineStore&);
  TLineStore& operator=(const TLineStore&);
  TLineStore(TLineStore&&) noexcept;
  TLineStore& operator=(TLineStore&&) noexcept;

  qsizetype size() const { return FCount; }
  bool isEmpty() const { return FCount == 0; }

  // A line as UTF-8, without its break; valid while this store, or a copy that shares the line,
  // lives.
  QByteArrayView Utf8(qsizetype line) const;
  // A line as a string (a kept byte as its unit).
  QString Text(qsizetype line) const;
  TLineBreak End(qsizetype line) const;
  // All lines as strings: for the callers that still want a list.
  QStringList Texts() const;

  // The kind of the first break, whether the text ends with a break, whether kinds are mixed.
  TLineBreakStyle Style() const;
  // The kind most lines end with (of kinds as common, the one that comes first); for a side
  // without any break, the one its lines were made with (LF unless a style said otherwise).
  TLineBreak CommonEnd() const;

  // Calls lineFound(QByteArrayView line) for the lines first..first + count - 1 in order, a
  // chunk at a time: a pass over a side costs no lookup per line.
  void ForEachLine(qsizetype first, qsizetype count, const std::function<void(QByteArrayView)>& lineFound) const;

  // ---- Changes; the breaks follow the rules above.
  // Replaces the text of a line; its break stays. Breaks in the text are the caller's to remove.
  void SetLine(qsizetype line, QStringView text);
  // Replaces the count lines from start with the new lines, in order.
  void Replace(qsizetype start, qsizetype count, const QStringList& lines);
  // The same with lines of another store (or of this one): they are shared, not copied.
  void Replace(qsizetype start, qsizetype count, const TLineStore& from, qsizetype fromStart, qsizetype fromCount);
  // The lines of another store in place of this one's: line i takes the break of this store's line
  // breakFrom[i], or the common break where that is -1.
  void Assign(const TLineStore& from, const QList<qsizetype>& breakFrom);
  // The lines from start as a store of their own, each with its break; whole chunks are shared.
  TLineStore Slice(qsizetype start, qsizetype count) const;
  // Puts the lines of `lines` in place of the count lines from start, each with the break it has
  // there: no rule adjusts them. Taking a change back with the lines a Slice kept gives the very
  // store of before.
  void Restore(qsizetype start, qsizetype count, const TLineStore& lines);

  // ---- Comparing
  // The same lines (their text, not their breaks).
  bool SameLines(const TLineStore& other) const;
  // The same lines with the same breaks.
  friend bool operator==(const TLineStore& a, const TLineStore& b);
  // This store holds the very chunks the other holds: one is a copy of the other and neither
  // changed since, so their lines and breaks are the same. Told without reading a line.
  bool SameChunks(const TLineStore& other) const { return FChunks == other.FChunks; }
  // How many lines at the start and at the end this store shares with `was`: the very same bytes
  // (what a change of a copy left as it was), not only equal ones. Chunks both hold are not read.
  std::pair<qsizetype, qsizetype> SharedEnds(const TLineStore& was) const;
  // The same, where a shared line must also end with the same break: what lies between the two
  // ends is all that a change of `was` into this store touched.
  std::pair<qsizetype, qsizetype> ExactEnds(const TLineStore& was) const;
  // Keeps the bytes of the line where they are while it lives.
  std::shared_ptr<const void> OwnerOf(qsizetype line) const;

  // ---- Writing
  // The bytes a file of this side holds: the encoder's preamble, then every line in the encoder's
  // encoding followed by its break, handed to write in pieces of about a megabyte. Lines held in
  // their file's bytes are handed over as they are when the encoder is UTF-8, or when they are
  // 7-bit and the encoder is ANSI.
  void Write(const TEncoding& encoder, const std::function<void(QByteArrayView)>& write) const;
  QByteArray Bytes(const TEncoding& encoder) const;
  // Every line can be written in the encoding.
  bool CanEncode(const TEncoding& encoder) const;

  // ---- Memory
  // The bytes of the line table (not the text blocks), and of it what `other` does not share.
  qsizetype TableBytes() const;
  qsizetype TableBytesApartFrom(const TLineStore& other) const;
  // The bytes the stores hold together, their texts and tables: every block of text and every
  // chunk of the table counted once, however many of them share it.
  static qsizetype HeldBytes(const QList<const TLineStore*>& stores);

  // Hands out lines in ascending order (an index may repeat), a chunk at a time: the reader the
  // row computation of diff/diffrows.h takes (see ReaderOf below).
  class TReader {
  public:
    explicit TReader(const TLineStore& store) : FStore(&store) {}
    QByteArrayView Line(qsizetype index);

  private:
    const TLineStore* FStore;
    qsizetype FChunk = -1;
    qsizetype FFirst = 0, FEnd = 0;  // the lines of that chunk
  };

private:
  struct TBlock;
  struct TChunk;
  struct TRef;
  using TChunkPtr = std::shared_ptr<const TChunk>;
  class TBuilder;

  template <class Same>
  std::pair<qsizetype, qsizetype> EndsAlike(const TLineStore& was, Same same) const;
  std::pair<qsizetype, qsizetype> Locate(qsizetype line) const;
  const TChunk& ChunkOf(qsizetype line, qsizetype& index) const;
  void SetEnd(qsizetype line, TLineBreak end);
  bool IsEmptyLine(qsizetype line) const;
  std::array<qsizetype, 4> Counts() const;
  qsizetype FirstWith(TLineBreak end) const;
  void Splice(qsizetype start, qsizetype count, const std::vector<TRef>& refs);
  std::vector<TRef> RefsOf(qsizetype start, qsizetype count) const;
  std::vector<TRef> RefsOfTexts(const QStringList& lines);
  void ReplaceRefs(qsizetype start, qsizetype count, std::vector<TRef> refs);
  void KeepEnd(bool endedWithoutBreak, TLineBreak common);
  void KeepLinesApart(qsizetype first, qsizetype last);
  void Reindex();

  std::vector<TChunkPtr> FChunks;
  std::vector<qsizetype> FFirst;  // the index of the first line of each chunk
  qsizetype FCount = 0;
  // Where this store writes edited lines: appended, never moved. Copies start blocks of their own.
  std::shared_ptr<const TBlock> FAdded;
  // The break lines take while no line has one.
  TLineBreak FUsualEnd = lbLF;
};

inline TLineStore::TReader ReaderOf(const TLineStore& store) { return TLineStore::TReader(store); }

// A file's lines in a store, and its format.
struct TLoadedLines {
  TLineStore Lines;
  TTextFormat Format;
  quint64 Digest = 0;  // of the file's bytes
};

// A text's lines in a store: split at CR LF, lone LF and lone CR, each with its break, as a
// loader splits a file; a character no encoding can write is held as '?'.
TLineStore StoreOfText(QStringView text);

// Writes the store as Write does, keeping what the file was (WriteFileKeepingProperties): a failed
// write leaves the previous file intact. Raises EVarnoqueError on failure.
void WriteTextFile(const QString& path, const TLineStore& text, const TEncoding& encoder);

// Reads a file as LoadTextFileAsUtf8 does (the same encodings, the same failures) into a store:
// the file's UTF-8 is the store's text. Progress hears of the bytes read.
TLoadedLines LoadLineStore(const QString& path, const TReadProgress& progress = {});
