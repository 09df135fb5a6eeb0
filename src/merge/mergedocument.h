#pragma once
// The model of a three-way merge: the merged result as a list of chunks, the commands that
// resolve a chunk or edit a merged line, their undo and redo, the walk through the changes and the
// unresolved conflicts, and the merged file with conflict markers for whatever is unresolved.
//
// A view shows it as rows (TMergeRow), LOCAL, MERGED and REMOTE side by side, and follows it
// through ChunkChanged. The view's own position (selected row, scroll) is not part of the model:
// undo and redo say which chunk they changed, and the view decides where to go.

#include "diff/diffrecords.h"
#include "merge/mergechunks.h"
#include "merge/mergeoutput.h"
#include "merge/mergetext.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

// How a chunk's merged lines are chosen.
enum TChunkChoice : quint8 {
  ccMerge,        // as the merge has it: the unchanged or changed lines; nothing for a conflict
  ccLocal,        // LOCAL's lines
  ccBase,         // BASE's lines
  ccRemote,       // REMOTE's lines
  ccLocalRemote,  // LOCAL's lines, then REMOTE's
  ccRemoteLocal,  // REMOTE's lines, then LOCAL's
};

// One row of the aligned grid: the k-th line of the chunk on each side (-1 where the side has
// fewer), numbered within its side or within the merged result.
struct TMergeRow {
  qint32 Local = -1;
  qint32 Base = -1;
  qint32 Merged = -1;
  qint32 Remote = -1;
  TMergeChunkKind Kind = mkUnchanged;  // the chunk's
  qint32 Chunk = 0;
  friend bool operator==(const TMergeRow&, const TMergeRow&) = default;
};

using TMergeRows = std::vector<TMergeRow>;

// A chunk's merged lines as the user left them, kept to resume the merge later: its choice, and
// its runs of lines, each the lines of a side or one typed line with its break (-1: none).
struct TKeptPiece {
  TMergeSide Side = msLocal;
  qint32 Start = 0;
  qint32 Count = 0;
  std::optional<QString> Typed;
  int Break = -1;
  friend bool operator==(const TKeptPiece&, const TKeptPiece&) = default;
};

struct TChunkResolution {
  qint64 Chunk = 0;
  TChunkChoice Choice = ccMerge;
  std::vector<TKeptPiece> Pieces;
  friend bool operator==(const TChunkResolution&, const TChunkResolution&) = default;
};

using TResolutions = std::vector<TChunkResolution>;

class TMergeDocument : public QObject {
  Q_OBJECT

public:
  // Merges the three texts; the options apply to the alignments.
  TMergeDocument(TMergeTexts texts, const TDiffOptions& options, QObject* parent = nullptr);
  // A merge whose chunks were found beforehand (by MergeChunks, on another thread for large files).
  TMergeDocument(TMergeTexts texts, TMergeChunks chunks, QObject* parent = nullptr);
  ~TMergeDocument() override;

  const TMergeText& Text(TMergeSide side) const { return *FTexts[side]; }
  const TMergeChunks& Chunks() const { return FChunks; }
  qsizetype ChunkCount() const { return qsizetype(FChunks.size()); }
  TChunkChoice Choice(qsizetype chunk) const { return FStates[chunk].Choice; }
  // A conflict that no choice has resolved yet.
  bool IsUnresolved(qsizetype chunk) const;
  qsizetype ConflictsLeft() const { return FConflictsLeft; }

  // The merged result.
  qsizetype MergedLineCount() const { return FMergedStart.back(); }
  // The merged lines of a chunk: Start is the index of its first one in the merged result.
  TLineRange MergedLines(qsizetype chunk) const;
  qsizetype ChunkOfMergedLine(qsizetype line) const;
  QString MergedLineText(qsizetype line) const;

  // Every chunk's rows, in order. A chunk has as many rows as its longest side among LOCAL,
  // MERGED and REMOTE (and BASE, withBase); BASE's lines fill its rows from the top either way.
  TMergeRows Rows(bool withBase = false) const;
  TMergeRows ChunkRows(qsizetype chunk, bool withBase = false) const;
  // One chunk's row count, and its k-th row, without building the others: a view of a million
  // lines reads only the rows it shows.
  qint32 ChunkRowCount(qsizetype chunk, bool withBase = false) const;
  TMergeRow ChunkRow(qsizetype chunk, qint32 k) const;

  // Commands. Each changes one chunk, which ChunkChanged then names, and returns false, changing
  // nothing, when it cannot act: an unchanged chunk has no choice, and a choice or an edit that
  // gives the lines the chunk already has changes nothing.
  bool Choose(qsizetype chunk, TChunkChoice choice);
  // Gives a merged line other text; it keeps its line break.
  bool EditLine(qsizetype line, const QString& text);
  // Undo and redo have no depth limit. Each returns the chunk it changed, or -1 when there is
  // nothing to undo or redo.
  bool CanUndo() const { return FDone > 0; }
  bool CanRedo() const { return FDone < qsizetype(FHistory.size()); }
  qsizetype Undo();
  qsizetype Redo();

  // Every chunk whose choice or merged lines are not the merge's own.
  TResolutions Resolutions() const;
  // Takes resolutions kept from an earlier session of the same merge, each chunk's a step that
  // can be undone. False, changing nothing, when they do not fit this merge (a chunk or a line it
  // does not have).
  bool Resume(const TResolutions& resolutions);

  // The next change (any chunk that is not unchanged) or unresolved conflict after a chunk (-1
  // for the first), and the previous one before a chunk (ChunkCount() for the last); -1 when
  // there is none.
  qsizetype NextChange(qsizetype chunk) const;
  qsizetype PreviousChange(qsizetype chunk) const;
  qsizetype NextConflict(qsizetype chunk) const;
  qsizetype PreviousConflict(qsizetype chunk) const;

  // The merged file: how it is encoded, and its bytes with the unresolved conflicts marked.
  const TMergeEncoding& Encoding() const { return FEncoding; }
  // When LOCAL and REMOTE changed the encoding or byte-order mark differently, the sentence that
  // says so (translated); empty otherwise.
  QString EncodingConflictText() const;
  // Raises EVarnoqueError, having handed part of the bytes to the sink, when a line cannot be
  // written in the merged file's encoding.
  void WriteMerged(const TConflictMarkers& markers, const TByteSink& sink) const;
  QByteArray MergedBytes(const TConflictMarkers& markers) const;

signals:
  void ChunkChanged(qsizetype chunk);

private:
  // A run of merged lines: lines of a side, or one line typed in (Edit ≥ 0).
  struct TPiece {
    TMergeSide Side = msLocal;
    qint32 Start = 0;
    qint32 Count = 0;
    qint32 Edit = -1;  // index into FEdits
    friend bool operator==(const TPiece&, const TPiece&) = default;
  };
  struct TChunkState {
    TChunkChoice Choice = ccMerge;
    std::vector<TPiece> Pieces;
    qint32 LineCount() const;
  };
  struct TEdit {
    QString Text;
    int Break = -1;  // a TLineBreak, or -1 for none
  };
  struct TStep {
    qsizetype Chunk = 0;
    TChunkState Before, After;
  };

  TChunkState StateFor(qsizetype chunk, TChunkChoice choice) const;
  bool Fits(const TChunkResolution& resolution) const;
  void Apply(qsizetype chunk, const TChunkState& state);
  void Do(qsizetype chunk, TChunkState state);
  // The piece that holds a merged line, and the line's offset in it.
  std::pair<const TPiece*, qint32> PieceOf(qsizetype line) const;
  int BreakOf(const TPiece& piece, qint32 offset) const;
  template <class Wanted>
  qsizetype Find(qsizetype from, int step, Wanted wanted) const;

  TMergeTexts FTexts;
  TMergeChunks FChunks;
  TMergeEncoding FEncoding;
  std::vector<TChunkState> FStates;    // by chunk
  std::vector<qsizetype> FMergedStart;  // by chunk, and the line count after the last
  std::vector<TEdit> FEdits;
  std::vector<TStep> FHistory;
  qsizetype FDone = 0;  // steps of FHistory in effect; the rest can be redone
  qsizetype FConflictsLeft = 0;
};
