#include "merge/mergechunks.h"

#include "diff/leftmostlcs.h"

#include <algorithm>

namespace {

TMergeChunk Chunk(TMergeChunkKind kind, TLineRange local, TLineRange base, TLineRange remote) {
  TMergeChunk chunk;
  chunk.Kind = kind;
  chunk.Lines[msLocal] = local;
  chunk.Lines[msBase] = base;
  chunk.Lines[msRemote] = remote;
  return chunk;
}

// One change on each side, of the same BASE lines into the same lines.
bool SameChange(const TSideChange& local, const TSideChange& remote, const TMergeKeys& keys) {
  const qint32 count = local.SideEnd - local.SideStart;
  return local.BaseStart == remote.BaseStart && local.BaseEnd == remote.BaseEnd &&
         count == remote.SideEnd - remote.SideStart &&
         keys.SameRun(msLocal, local.SideStart, msRemote, remote.SideStart, count) == count;
}

// The changes of one side, taken in order.
struct TChangeWalk {
  const std::vector<TSideChange>& Changes;
  std::size_t Next = 0;
  qint32 Offset = 0;  // side line minus BASE line after the changes taken so far

  bool StartsBy(qint32 baseLine) const { return Next < Changes.size() && Changes[Next].BaseStart <= baseLine; }
  // Takes the next change; the end of the BASE lines it replaced.
  qint32 Take() {
    const TSideChange& change = Changes[Next++];
    Offset += (change.SideEnd - change.SideStart) - (change.BaseEnd - change.BaseStart);
    return change.BaseEnd;
  }
};

// Chunks of the same kind that follow each other become one (conflicts stay apart).
void JoinNeighbours(TMergeChunks& chunks) {
  std::size_t kept = 0;
  for (const TMergeChunk& chunk : chunks) {
    if (kept > 0 && chunks[kept - 1].Kind == chunk.Kind && chunk.Kind != mkConflict) {
      for (int side = 0; side < kMergeSides; ++side) chunks[kept - 1].Lines[side].Count += chunk.Lines[side].Count;
    } else {
      chunks[kept++] = chunk;
    }
  }
  chunks.resize(kept);
}

// A conflict narrowed: its shared start, what disagrees, its shared end.
void Refine(const TMergeChunk& conflict, const TMergeKeys& keys, TMergeChunks& out) {
  const TLineRange l = conflict.Lines[msLocal], b = conflict.Lines[msBase], r = conflict.Lines[msRemote];
  const qint32 shorter = std::min(l.Count, r.Count);
  const qint32 head = keys.SameRun(msLocal, l.Start, msRemote, r.Start, shorter);
  const qint32 tail = keys.SameRun(msLocal, l.End() - 1, msRemote, r.End() - 1, shorter - head, -1);
  // Of the shared lines, those BASE has at the same end too.
  const qint32 baseHead = keys.SameRun(msBase, b.Start, msLocal, l.Start, std::min(head, b.Count));
  const qint32 baseTail = keys.SameRun(msBase, b.End() - 1, msLocal, l.End() - 1, std::min(tail, b.Count - baseHead), -1);
  const auto add = [&out](TMergeChunkKind kind, qint32 lStart, qint32 lCount, qint32 bStart, qint32 bCount,
                          qint32 rStart, qint32 rCount) {
    if (lCount > 0 || bCount > 0 || rCount > 0) out.push_back(Chunk(kind, {lStart, lCount}, {bStart, bCount}, {rStart, rCount}));
  };
  add(mkUnchanged, l.Start, baseHead, b.Start, baseHead, r.Start, baseHead);
  add(mkBoth, l.Start + baseHead, head - baseHead, b.Start + baseHead, 0, r.Start + baseHead, head - baseHead);
  const qint32 lMiddle = l.Count - head - tail, rMiddle = r.Count - head - tail;
  add(lMiddle == 0 && rMiddle == 0 ? mkBoth : mkConflict, l.Start + head, lMiddle, b.Start + baseHead,
      b.Count - baseHead - baseTail, r.Start + head, rMiddle);
  add(mkBoth, l.End() - tail, tail - baseTail, b.End() - baseTail, 0, r.End() - tail, tail - baseTail);
  add(mkUnchanged, l.End() - baseTail, baseTail, b.End() - baseTail, baseTail, r.End() - baseTail, baseTail);
}

}  // namespace

std::vector<TSideChange> ChangesOf(const std::vector<TMatch>& matches, qint32 baseCount, qint32 sideCount) {
  std::vector<TSideChange> changes;
  qint32 base = 0, side = 0;
  const auto gapUpTo = [&](qint32 baseEnd, qint32 sideEnd) {
    if (baseEnd > base || sideEnd > side) changes.push_back({base, baseEnd, side, sideEnd});
    base = baseEnd + 1;
    side = sideEnd + 1;
  };
  for (const TMatch& match : matches) gapUpTo(match.L, match.R);
  gapUpTo(baseCount, sideCount);
  return changes;
}

TMergeChunks CombineChanges(const std::vector<TSideChange>& local, const std::vector<TSideChange>& remote,
                            qint32 baseCount, const TMergeKeys& keys) {
  TMergeChunks chunks;
  TChangeWalk l{local}, r{remote};
  qint32 done = 0;  // BASE lines before this one are in chunks
  const auto unchangedUpTo = [&](qint32 baseEnd) {
    const qint32 count = baseEnd - done;
    if (count > 0)
      chunks.push_back(Chunk(mkUnchanged, {done + l.Offset, count}, {done, count}, {done + r.Offset, count}));
  };
  while (l.Next < local.size() || r.Next < remote.size()) {
    const bool localFirst = r.Next == remote.size() ||
                            (l.Next < local.size() && local[l.Next].BaseStart <= remote[r.Next].BaseStart);
    const qint32 start = localFirst ? local[l.Next].BaseStart : remote[r.Next].BaseStart;
    unchangedUpTo(start);
    const TChangeWalk lBefore = l, rBefore = r;
    // A change that starts before the end of the changes taken (or right at it) joins them.
    qint32 end = start;
    for (bool more = true; more;) {
      more = false;
      for (TChangeWalk* walk : {&l, &r}) {
        for (; walk->StartsBy(end); more = true) end = std::max(end, walk->Take());
      }
    }
    const std::size_t fromLocal = l.Next - lBefore.Next, fromRemote = r.Next - rBefore.Next;
    TMergeChunkKind kind = fromRemote == 0 ? mkLocal : fromLocal == 0 ? mkRemote : mkConflict;
    if (fromLocal == 1 && fromRemote == 1 && SameChange(local[lBefore.Next], remote[rBefore.Next], keys)) kind = mkBoth;
    chunks.push_back(Chunk(kind, {start + lBefore.Offset, end - start + l.Offset - lBefore.Offset}, {start, end - start},
                           {start + rBefore.Offset, end - start + r.Offset - rBefore.Offset}));
    done = end;
  }
  unchangedUpTo(baseCount);
  return chunks;
}

void RefineConflicts(TMergeChunks& chunks, const TMergeKeys& keys) {
  TMergeChunks refined;
  refined.reserve(chunks.size());
  for (const TMergeChunk& chunk : chunks) {
    if (chunk.Kind == mkConflict) Refine(chunk, keys, refined);
    else refined.push_back(chunk);
  }
  JoinNeighbours(refined);
  chunks.swap(refined);
}

std::vector<TSideChange> ChangesAgainstBase(const TMergeTexts& texts, TMergeSide side, const TDiffOptions& options) {
  const TMergeText& base = *texts[msBase];
  const TMergeText& lines = *texts[side];
  TLineIds ids = NumberLines(base, lines, options);
  return ChangesOf(LeftmostLcs(std::move(ids.Left), std::move(ids.Right), ids.DistinctCount), qint32(base.LineCount()),
                   qint32(lines.LineCount()));
}

// The two alignments run one after the other: each holds the ids of its two texts only while it
// runs, so a merge of large files needs little more memory than their bytes.
TMergeChunks MergeChunks(const TMergeTexts& texts, const TDiffOptions& options) {
  const std::vector<TSideChange> local = ChangesAgainstBase(texts, msLocal, options);
  const std::vector<TSideChange> remote = ChangesAgainstBase(texts, msRemote, options);
  const TMergeKeys keys(texts, options);
  TMergeChunks chunks = CombineChanges(local, remote, qint32(texts[msBase]->LineCount()), keys);
  RefineConflicts(chunks, keys);
  return chunks;
}
