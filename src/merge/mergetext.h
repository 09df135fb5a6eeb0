#pragma once
// One of the three files of a merge, held as the bytes it was read as: its encoding, and its lines
// each with the line break that ends it. A line is never decoded to be kept or written back in its
// own encoding, so bytes that do not decode survive a merge untouched.

#include "common/textlines.h"
#include "text/linebreaks.h"
#include "text/textfile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The sides of a merge, in the order a merge view shows them.
enum TMergeSide : quint8 { msLocal = 0, msBase = 1, msRemote = 2 };
constexpr int kMergeSides = 3;

// The families of code units a text is stored in.
enum TCodec : quint8 { cdAnsi, cdUtf8, cdUtf16LE, cdUtf16BE };

// A line's byte ranges in its text: the characters, then the line break (empty for a last line
// without one).
struct TLineSpan {
  qsizetype Begin = 0;
  qsizetype End = 0;
  qsizetype BreakEnd = 0;
  bool HasBreak() const { return BreakEnd != End; }
};

// Only bytes below 80 (hexadecimal).
bool IsSevenBitBytes(QByteArrayView bytes);
// Well-formed UTF-8, as a strict decoder takes it (no overlong forms, no surrogates).
bool IsWellFormedUtf8(QByteArrayView bytes);

class TMergeText {
public:
  TMergeText() = default;
  // The text of a file's bytes; the name is the one messages use.
  TMergeText(QByteArray bytes, QString name);
  // Raises EVarnoqueError when the file cannot be read.
  static TMergeText Load(const QString& path);

  const QString& Name() const { return FName; }
  const TDetectedEncoding& Encoding() const { return FEncoding; }
  TCodec Codec() const { return FCodec; }
  // No byte-order mark and only 7-bit bytes (an empty file too): the text reads the same in ANSI
  // and in UTF-8.
  bool IsSevenBit() const { return FSevenBit; }
  // The bytes of the lines, after the byte-order mark.
  QByteArrayView Text() const { return QByteArrayView(FBytes).sliced(FBomSize); }

  qsizetype LineCount() const { return FCount; }
  TLineSpan Line(qsizetype index) const;
  // The line decoded for showing it; bytes that do not decode show as U+FFFD (UTF-16 keeps a
  // surrogate without its partner).
  QString LineText(qsizetype index) const { return TextOf(Line(index)); }
  QString TextOf(const TLineSpan& span) const;
  // The line's characters are valid in the text's encoding: TextOf gives them exactly.
  bool Decodes(const TLineSpan& span) const;
  // The kind of a line's break; the line must have one.
  TLineBreak BreakKind(const TLineSpan& span) const;
  // The break of the first line that has one, or -1 when none has.
  int FirstBreak() const { return FFirstBreak; }

  // Hands out the lines in order, as many as there are.
  class TCursor {
  public:
    // From the line that starts at this offset of the text.
    explicit TCursor(const TMergeText& text, qsizetype offset = 0);
    TLineSpan Next();

  private:
    const TMergeText& FText;
    qsizetype FOffset;
    // Lines of single bytes are found 64 bytes at a time.
    std::optional<TByteLineScanner> FScanner;
  };

private:
  friend class TCursor;
  TLineSpan LineAt(qsizetype offset) const;

  QByteArray FBytes;
  QString FName;
  TDetectedEncoding FEncoding;
  TCodec FCodec = cdAnsi;
  bool FSevenBit = true;
  bool FHasCR = false;
  qsizetype FBomSize = 0;
  qsizetype FCount = 0;
  int FFirstBreak = -1;  // a TLineBreak
  // Where every kStride-th line starts: a line is found from the nearest one before it, so a side
  // of a million lines needs no table of a million offsets.
  std::vector<qsizetype> FCheckpoints;
};

// The three texts of a merge, by TMergeSide; shared, since a merge and its views only read them.
using TMergeTexts = std::array<std::shared_ptr<const TMergeText>, kMergeSides>;

// Reads the three files. Raises EVarnoqueError when one cannot be read.
TMergeTexts LoadMergeTexts(const QString& local, const QString& base, const QString& remote);
