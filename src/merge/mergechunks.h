#pragma once
// The merge itself: BASE aligned with each side by the diff engine, the two sides' changes
// combined as diff3 and git combine them, and the conflicts narrowed to what truly disagrees.
// Three passes, each a function, so that a test can feed the combination alignments of its own.

#include "diff/diffrecords.h"
#include "merge/mergekeys.h"
#include "merge/mergetext.h"

#include <array>
#include <vector>

// Lines Start to Start + Count - 1 of a side.
struct TLineRange {
  qint32 Start = 0;
  qint32 Count = 0;
  qint32 End() const { return Start + Count; }
  friend bool operator==(const TLineRange&, const TLineRange&) = default;
};

enum TMergeChunkKind : quint8 {
  mkUnchanged,  // the three sides agree
  mkLocal,      // changed on LOCAL only
  mkRemote,     // changed on REMOTE only
  mkBoth,       // changed alike on both sides
  mkConflict,   // changed on both sides, differently, or in changes that overlap or touch
};

// A stretch of the merge. The chunks of a merge follow each other on every side: together they
// hold each side's lines once, in order.
struct TMergeChunk {
  TMergeChunkKind Kind = mkUnchanged;
  std::array<TLineRange, kMergeSides> Lines;  // by TMergeSide
  friend bool operator==(const TMergeChunk&, const TMergeChunk&) = default;
};

using TMergeChunks = std::vector<TMergeChunk>;

// BASE lines [BaseStart, BaseEnd) that a side replaced by its lines [SideStart, SideEnd).
struct TSideChange {
  qint32 BaseStart = 0;
  qint32 BaseEnd = 0;
  qint32 SideStart = 0;
  qint32 SideEnd = 0;
  friend bool operator==(const TSideChange&, const TSideChange&) = default;
};

// The changes of a side against BASE: the stretches between the matches of an alignment whose
// left side is BASE.
std::vector<TSideChange> ChangesOf(const std::vector<TMatch>& matches, qint32 baseCount, qint32 sideCount);

// The two sides' changes combined. A change of one side that neither overlaps nor touches a
// change of the other (at least one unchanged BASE line lies between them) is taken; the same
// change of the same BASE lines on both sides is taken once; any other changes that overlap or
// touch, in a chain, make one conflict.
TMergeChunks CombineChanges(const std::vector<TSideChange>& local, const std::vector<TSideChange>& remote,
                            qint32 baseCount, const TMergeKeys& keys);

// Moves the lines that both sides of a conflict share at its start and at its end out of it,
// together with the BASE lines that are the same there: those stay unchanged chunks, the others
// are changes made alike on both sides. A conflict whose two sides are the same becomes such a
// change altogether.
void RefineConflicts(TMergeChunks& chunks, const TMergeKeys& keys);

// The changes of a side against BASE, as the engine aligns them (BASE its left side).
std::vector<TSideChange> ChangesAgainstBase(const TMergeTexts& texts, TMergeSide side, const TDiffOptions& options);

// The whole merge of the three texts, the options applying to the alignments.
TMergeChunks MergeChunks(const TMergeTexts& texts, const TDiffOptions& options);
