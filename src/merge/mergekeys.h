#pragma once
// What the alignment of a merge compares: the lines' keys. Two lines have the same key exactly
// when their characters have the same comparison key under the options (the diff engine's key
// rule, whatever the encodings of their texts) and they end in the same line break: a line whose
// break changed, or a last line that gained or lost one, is a changed line, so that no change of
// either side is lost.

#include "diff/diffrecords.h"
#include "diff/linekeys.h"
#include "merge/mergetext.h"

#include <memory>

// The lines of BASE (Left) and of a side (Right) numbered by their keys.
TLineIds NumberLines(const TMergeText& base, const TMergeText& side, const TDiffOptions& options);

// Compares single lines of the three texts by their keys.
class TMergeKeys {
public:
  class TKeyMaker;  // makes the keys of one text's lines

  TMergeKeys(const TMergeTexts& texts, const TDiffOptions& options);
  ~TMergeKeys();
  bool Same(TMergeSide a, qint32 lineA, TMergeSide b, qint32 lineB) const;
  // How many of the count lines from lineA and lineB on are the same, pair by pair, before the
  // first that differ; step -1 walks backwards from them instead.
  qint32 SameRun(TMergeSide a, qint32 lineA, TMergeSide b, qint32 lineB, qint32 count, int step = 1) const;

private:
  TMergeTexts FTexts;
  std::unique_ptr<TKeyMaker> FMakers[kMergeSides];
};
