#pragma once
// Writing a merged text: the lines of the three sides and the edited lines, in the merged file's
// encoding, and git's conflict markers around whatever is unresolved.

#include "merge/mergetext.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The encoding, byte-order mark and line break the merged file is written with. A change of
// encoding or byte-order mark is a change like any other: when only REMOTE changed them from
// BASE's, the merged file takes REMOTE's; otherwise it keeps LOCAL's, and when both sides changed
// them differently that is a conflict (LOCAL's are kept, and Conflict says so). 7-bit text shows
// no encoding of its own and reads the same in ANSI and UTF-8: it is no change from or to either,
// and a LOCAL of 7-bit text takes UTF-8 when REMOTE (or else BASE) holds it. The line break is that
// of LOCAL's first line (else REMOTE's, BASE's, LF): markers end with it, and so does a line that
// had none but is followed by more.
struct TMergeEncoding {
  TCodec Codec = cdAnsi;
  bool HasBOM = false;
  TLineBreak Break = lbLF;
  bool Conflict = false;
};

TMergeEncoding MergedEncoding(const TMergeTexts& texts);

enum TConflictStyle : quint8 {
  csMerge,  // LOCAL's and REMOTE's lines
  csDiff3,  // BASE's lines between them too
};

// How unresolved conflicts are written, as git merge-file writes them: seven-character markers,
// each opening one followed by a space and the side's label.
struct TConflictMarkers {
  TConflictStyle Style = csMerge;
  std::array<QString, kMergeSides> Labels;  // by TMergeSide
};

// Receives the merged file's bytes piece by piece.
using TByteSink = std::function<void(QByteArrayView)>;

// Writes the merged file: its byte-order mark, if it has one, then lines one after another. Each keeps its own line break, converted to the merged file's
// encoding; a line without one gets the merged file's break when anything follows it. Lines of a
// side in the merged file's encoding are copied byte for byte; other lines are converted, and a
// line that cannot be written in the merged file's encoding raises EVarnoqueError.
class TMergedWriter {
public:
  TMergedWriter(const TMergeTexts& texts, const TMergeEncoding& encoding, TByteSink sink);
  ~TMergedWriter();
  TMergedWriter(const TMergedWriter&) = delete;
  TMergedWriter& operator=(const TMergedWriter&) = delete;

  void Lines(TMergeSide side, qint32 start, qint32 count);
  // A line typed in; lineBreak is a TLineBreak or -1 for none. mergedLine (0-based) names it in
  // the message when it cannot be written.
  void EditedLine(const QString& text, int lineBreak, qsizetype mergedLine);
  // "<<<<<<< label" and the like; a marker without a label is alone on its line.
  void Marker(const char* marker, const QString* label = nullptr);
  // Hands the last bytes to the sink.
  void Finish();

private:
  void Append(QByteArrayView bytes);
  // Before a line: the break of a line before it that has none. An empty line that ends in LF
  // right after a lone CR gets a CR too, or the two breaks would read as one CR LF and the line
  // would be lost.
  void BeginLine(bool emptyLfLine);
  // After a line, with its break (a TLineBreak, or -1 for none), written unless it is there.
  void EndLine(int lineBreak, bool write = true);
  void ConvertedLine(const TMergeText& text, const TLineSpan& span, qint32 line);

  const TMergeTexts& FTexts;
  TMergeEncoding FEncoding;
  const TEncoding& FEncoder;
  TByteSink FSink;
  QByteArray FBuffer;
  QByteArray FBreaks[3];  // by TLineBreak, in the merged file's encoding
  bool FPending = false;     // the last line written has no break yet
  bool FEndsWithCR = false;  // the last line written ends in a lone CR
};
