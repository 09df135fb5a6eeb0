/*
 * Keeps, for each merge chunk, a state of its own: a choice and the runs of lines ("pieces") that
 * make up its merged lines, with FMergedStart holding prefix sums that map chunks to merged line
 * numbers. Choose, EditLine and Resume each build a new state and pass it to Do, which records a
 * history step and then calls Apply. Apply updates the unresolved-conflict count, recomputes the
 * prefix sums from that chunk on, and emits ChunkChanged. Undo and Redo replay a step's Before or
 * After state through Apply. Typed lines go into FEdits, which only grows, so the pieces kept in
 * history keep valid indexes.
 */
#include "merge/mergedocument.h"

#include "i18n/format.h"
#include "i18n/translations.h"

#include <algorithm>

// A typed piece always counts one line.
qint32 TMergeDocument::TChunkState::LineCount() const {
  qint32 count = 0;
  for (const TPiece& piece : Pieces) count += piece.Count;
  return count;
}

TMergeDocument::TMergeDocument(TMergeTexts texts, const TDiffOptions& options, QObject* parent)
    : TMergeDocument(texts, MergeChunks(texts, options), parent) {}

// Every chunk starts in its ccMerge state, which gives a conflict no lines. FMergedStart has one
// entry more than there are chunks: merged line counts of 3, 0 and 2 give starts 0, 3, 3, 5, and
// MergedLineCount is 5.
TMergeDocument::TMergeDocument(TMergeTexts texts, TMergeChunks chunks, QObject* parent)
    : QObject(parent), FTexts(std::move(texts)), FChunks(std::move(chunks)), FEncoding(MergedEncoding(FTexts)) {
  FStates.reserve(FChunks.size());
  for (qsizetype chunk = 0; chunk < ChunkCount(); ++chunk) FStates.push_back(StateFor(chunk, ccMerge));
  FMergedStart.resize(FChunks.size() + 1);
  for (qsizetype chunk = 0; chunk < ChunkCount(); ++chunk) {
    FMergedStart[chunk + 1] = FMergedStart[chunk] + FStates[chunk].LineCount();
    // IsUnresolved gives 0 or 1, so this counts the conflicts.
    FConflictsLeft += IsUnresolved(chunk);
  }
}

TMergeDocument::~TMergeDocument() = default;

bool TMergeDocument::IsUnresolved(qsizetype chunk) const {
  // Any choice other than ccMerge resolves a conflict, even one that gives it no lines, such as
  // ccBase where BASE has none.
  return FChunks[chunk].Kind == mkConflict && FStates[chunk].Choice == ccMerge;
}

TLineRange TMergeDocument::MergedLines(qsizetype chunk) const {
  return {qint32(FMergedStart[chunk]), qint32(FMergedStart[chunk + 1] - FMergedStart[chunk])};
}

qsizetype TMergeDocument::ChunkOfMergedLine(qsizetype line) const {
  // The last chunk that starts at or before the line: it holds the line (chunks without merged
  // lines start where the next one does).
  const auto after = std::upper_bound(FMergedStart.begin(), FMergedStart.end() - 1, line);
  return (after - FMergedStart.begin()) - 1;
}

// Subtracts piece counts from the line's offset in its chunk until a piece holds it; null only
// when the line lies past the chunk's merged lines.
std::pair<const TMergeDocument::TPiece*, qint32> TMergeDocument::PieceOf(qsizetype line) const {
  const qsizetype chunk = ChunkOfMergedLine(line);
  qint32 offset = qint32(line - FMergedStart[chunk]);
  for (const TPiece& piece : FStates[chunk].Pieces) {
    if (offset < piece.Count) return {&piece, offset};
    offset -= piece.Count;
  }
  return {nullptr, 0};
}

QString TMergeDocument::MergedLineText(qsizetype line) const {
  const auto [piece, offset] = PieceOf(line);
  // The line must be a merged line, since the piece is used without a check.
  return piece->Edit >= 0 ? FEdits[piece->Edit].Text : Text(piece->Side).LineText(piece->Start + offset);
}

// A side line with no break, such as a last line without a newline, gives -1.
int TMergeDocument::BreakOf(const TPiece& piece, qint32 offset) const {
  if (piece.Edit >= 0) return FEdits[piece.Edit].Break;
  const TMergeText& text = Text(piece.Side);
  const TLineSpan span = text.Line(piece.Start + offset);
  return span.HasBreak() ? text.BreakKind(span) : -1;
}

qint32 TMergeDocument::ChunkRowCount(qsizetype chunk, bool withBase) const {
  const TMergeChunk& c = FChunks[chunk];
  return std::max({c.Lines[msLocal].Count, MergedLines(chunk).Count, c.Lines[msRemote].Count,
                   withBase ? c.Lines[msBase].Count : 0});
}

TMergeRow TMergeDocument::ChunkRow(qsizetype chunk, qint32 k) const {
  const TMergeChunk& c = FChunks[chunk];
  // Side rows are numbered within their side, and merged rows within the whole merged result; -1
  // fills the rows past a shorter side.
  const auto at = [k](TLineRange range) { return k < range.Count ? range.Start + k : -1; };
  return {at(c.Lines[msLocal]), at(c.Lines[msBase]), at(MergedLines(chunk)), at(c.Lines[msRemote]), c.Kind, qint32(chunk)};
}

TMergeRows TMergeDocument::ChunkRows(qsizetype chunk, bool withBase) const {
  TMergeRows rows(ChunkRowCount(chunk, withBase));
  for (qint32 k = 0; k < qint32(rows.size()); ++k) rows[k] = ChunkRow(chunk, k);
  return rows;
}

TMergeRows TMergeDocument::Rows(bool withBase) const {
  TMergeRows rows;
  for (qsizetype chunk = 0; chunk < ChunkCount(); ++chunk) {
    const TMergeRows some = ChunkRows(chunk, withBase);
    rows.insert(rows.end(), some.begin(), some.end());
  }
  return rows;
}

// A side with no lines adds no piece, so states that differ only by an empty side compare equal.
TMergeDocument::TChunkState TMergeDocument::StateFor(qsizetype chunk, TChunkChoice choice) const {
  const TMergeChunk& c = FChunks[chunk];
  TChunkState state{choice, {}};
  const auto take = [&](TMergeSide side) {
    if (c.Lines[side].Count > 0) state.Pieces.push_back({side, c.Lines[side].Start, c.Lines[side].Count, -1});
  };
  switch (choice) {
    case ccMerge:
      if (c.Kind == mkRemote) take(msRemote);
      else if (c.Kind != mkConflict) take(msLocal);  // lines alike on both sides are LOCAL's
      break;
    case ccLocal: take(msLocal); break;
    case ccBase: take(msBase); break;
    case ccRemote: take(msRemote); break;
    case ccLocalRemote: take(msLocal); take(msRemote); break;
    case ccRemoteLocal: take(msRemote); take(msLocal); break;
  }
  return state;
}

bool TMergeDocument::Choose(qsizetype chunk, TChunkChoice choice) {
  // An unchanged chunk has no choice to make.
  if (chunk < 0 || chunk >= ChunkCount() || FChunks[chunk].Kind == mkUnchanged) return false;
  TChunkState state = StateFor(chunk, choice);
  // Only a conflict's choice shows beside its lines: it is resolved or not.
  const bool sameResolution = FChunks[chunk].Kind != mkConflict || (state.Choice == ccMerge) == (Choice(chunk) == ccMerge);
  if (state.Pieces == FStates[chunk].Pieces && sameResolution) return false;
  Do(chunk, std::move(state));
  return true;
}

bool TMergeDocument::EditLine(qsizetype line, const QString& text) {
  if (line < 0 || line >= MergedLineCount() || MergedLineText(line) == text) return false;
  const qsizetype chunk = ChunkOfMergedLine(line);
  const auto [piece, offset] = PieceOf(line);
  TChunkState state = FStates[chunk];
  // Finds the same piece in the copy by its offset from the start of the stored vector.
  const auto at = state.Pieces.begin() + (piece - FStates[chunk].Pieces.data());
  // The edited line keeps the line break of the line it replaces.
  FEdits.push_back({text, BreakOf(*piece, offset)});
  const TPiece edited{piece->Side, piece->Start + offset, 1, qint32(FEdits.size() - 1)};
  // The piece becomes the lines before the edited one, the edited line, and the lines after it.
  TPiece before = *at, after = *at;
  before.Count = offset;
  after.Start += offset + 1;
  after.Count -= offset + 1;
  const auto next = state.Pieces.erase(at);
  std::vector<TPiece> replacement;
  for (const TPiece& part : {before, edited, after})
    if (part.Count > 0) replacement.push_back(part);
  state.Pieces.insert(next, replacement.begin(), replacement.end());
  Do(chunk, std::move(state));
  return true;
}

void TMergeDocument::Do(qsizetype chunk, TChunkState state) {
  // A new step drops the steps that could still be redone.
  FHistory.resize(FDone);
  FHistory.push_back({chunk, FStates[chunk], state});
  ++FDone;
  Apply(chunk, state);
}

qsizetype TMergeDocument::Undo() {
  if (!CanUndo()) return -1;
  // FDone is lowered first, so it indexes the step being undone.
  const TStep& step = FHistory[--FDone];
  Apply(step.Chunk, step.Before);
  return step.Chunk;
}

qsizetype TMergeDocument::Redo() {
  if (!CanRedo()) return -1;
  const TStep& step = FHistory[FDone++];
  Apply(step.Chunk, step.After);
  return step.Chunk;
}

TResolutions TMergeDocument::Resolutions() const {
  TResolutions resolutions;
  for (qsizetype chunk = 0; chunk < ChunkCount(); ++chunk) {
    const TChunkState& state = FStates[chunk];
    // Skips chunks still in their ccMerge state, so only departures from the merge are kept.
    const TChunkState own = StateFor(chunk, ccMerge);
    if (state.Choice == own.Choice && state.Pieces == own.Pieces) continue;
    TChunkResolution resolution{chunk, state.Choice, {}};
    for (const TPiece& piece : state.Pieces) {
      TKeptPiece kept{piece.Side, piece.Start, piece.Count, std::nullopt, -1};
      if (piece.Edit >= 0) {
        kept.Typed = FEdits[piece.Edit].Text;
        kept.Break = FEdits[piece.Edit].Break;
      }
      resolution.Pieces.push_back(std::move(kept));
    }
    resolutions.push_back(std::move(resolution));
  }
  return resolutions;
}

// A resolution of this merge: a chunk it has, a choice there is (an unchanged chunk has none, only
// typed lines), lines the sides have.
bool TMergeDocument::Fits(const TChunkResolution& resolution) const {
  // The checks hold values read back from storage: a choice past the enum, an empty or
  // out-of-range run of lines, or a typed piece that is not a single line with a known break. The
  // sum is taken in qsizetype so that Start + Count cannot overflow qint32.
  if (resolution.Chunk < 0 || resolution.Chunk >= ChunkCount() || resolution.Choice > ccRemoteLocal) return false;
  if (FChunks[resolution.Chunk].Kind == mkUnchanged && resolution.Choice != ccMerge) return false;
  for (const TKeptPiece& piece : resolution.Pieces) {
    if (piece.Side >= kMergeSides || piece.Start < 0 || piece.Count < 1) return false;
    if (qsizetype(piece.Start) + piece.Count > Text(piece.Side).LineCount()) return false;
    if (piece.Typed && (piece.Count != 1 || piece.Break < -1 || piece.Break > lbCR)) return false;
  }
  return true;
}

bool TMergeDocument::Resume(const TResolutions& resolutions) {
  // All resolutions are checked before any is applied, so a misfit leaves the document as it was.
  if (!std::all_of(resolutions.begin(), resolutions.end(), [this](const auto& r) { return Fits(r); })) return false;
  for (const TChunkResolution& resolution : resolutions) {
    TChunkState state{resolution.Choice, {}};
    for (const TKeptPiece& kept : resolution.Pieces) {
      TPiece piece{kept.Side, kept.Start, kept.Count, -1};
      if (kept.Typed) {
        FEdits.push_back({*kept.Typed, kept.Break});
        piece.Edit = qint32(FEdits.size() - 1);
      }
      state.Pieces.push_back(piece);
    }
    // Each resolution replaces its chunk's whole state as its own undo step.
    Do(resolution.Chunk, std::move(state));
  }
  return true;
}

void TMergeDocument::Apply(qsizetype chunk, const TChunkState& state) {
  // Takes the chunk out of the count under its old state and puts it back under the new one,
  // keeping the count exact.
  FConflictsLeft -= IsUnresolved(chunk);
  FStates[chunk] = state;
  FConflictsLeft += IsUnresolved(chunk);
  // Chunks before this one keep their starts; from here on each start is recomputed.
  for (qsizetype c = chunk; c < ChunkCount(); ++c) FMergedStart[c + 1] = FMergedStart[c] + FStates[c].LineCount();
  emit ChunkChanged(chunk);
}

QString TMergeDocument::EncodingConflictText() const {
  if (!FEncoding.Conflict) return {};
  return FormatText(
      Translate(QStringLiteral("LOCAL and REMOTE changed the encoding differently (LOCAL: %s, REMOTE: %s); the merge keeps LOCAL's.")),
      {Text(msLocal).Encoding().Name, Text(msRemote).Encoding().Name});
}

template <class Wanted>
qsizetype TMergeDocument::Find(qsizetype from, int step, Wanted wanted) const {
  // The search starts one step past from, so from = -1 finds the first chunk and from =
  // ChunkCount() the last.
  for (qsizetype chunk = from + step; chunk >= 0 && chunk < ChunkCount(); chunk += step)
    if (wanted(chunk)) return chunk;
  return -1;
}

qsizetype TMergeDocument::NextChange(qsizetype chunk) const {
  return Find(chunk, 1, [this](qsizetype c) { return FChunks[c].Kind != mkUnchanged; });
}

qsizetype TMergeDocument::PreviousChange(qsizetype chunk) const {
  return Find(chunk, -1, [this](qsizetype c) { return FChunks[c].Kind != mkUnchanged; });
}

qsizetype TMergeDocument::NextConflict(qsizetype chunk) const {
  return Find(chunk, 1, [this](qsizetype c) { return IsUnresolved(c); });
}

qsizetype TMergeDocument::PreviousConflict(qsizetype chunk) const {
  return Find(chunk, -1, [this](qsizetype c) { return IsUnresolved(c); });
}

void TMergeDocument::WriteMerged(const TConflictMarkers& markers, const TByteSink& sink) const {
  TMergedWriter writer(FTexts, FEncoding, sink);
  for (qsizetype chunk = 0; chunk < ChunkCount(); ++chunk) {
    const TMergeChunk& c = FChunks[chunk];
    // An unresolved conflict has no merged lines, so markers around LOCAL, REMOTE and (in diff3
    // style) BASE stand in for them.
    if (IsUnresolved(chunk)) {
      writer.Marker("<<<<<<<", &markers.Labels[msLocal]);
      writer.Lines(msLocal, c.Lines[msLocal].Start, c.Lines[msLocal].Count);
      if (markers.Style == csDiff3) {
        writer.Marker("|||||||", &markers.Labels[msBase]);
        writer.Lines(msBase, c.Lines[msBase].Start, c.Lines[msBase].Count);
      }
      writer.Marker("=======");
      writer.Lines(msRemote, c.Lines[msRemote].Start, c.Lines[msRemote].Count);
      writer.Marker(">>>>>>>", &markers.Labels[msRemote]);
      continue;
    }
    // Tracks each piece's merged line number, which a typed line passes to the writer.
    qsizetype line = FMergedStart[chunk];
    for (const TPiece& piece : FStates[chunk].Pieces) {
      if (piece.Edit >= 0) writer.EditedLine(FEdits[piece.Edit].Text, FEdits[piece.Edit].Break, line);
      else writer.Lines(piece.Side, piece.Start, piece.Count);
      line += piece.Count;
    }
  }
  writer.Finish();
}

QByteArray TMergeDocument::MergedBytes(const TConflictMarkers& markers) const {
  QByteArray bytes;
  // Each piece of output from the writer is appended to the array.
  WriteMerged(markers, [&bytes](QByteArrayView piece) { bytes.append(piece); });
  return bytes;
}
