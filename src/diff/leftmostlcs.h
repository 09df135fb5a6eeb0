#pragma once
// The common subsequence the alignment is built on: of all longest common subsequences of the two
// id sequences, the one a walk from the start takes when it drops the next left line whenever a
// longest one stays reachable, otherwise matches the two lines when they are equal, otherwise
// drops the next right line. This is exactly the one Hirschberg's recursion finds when it splits at
// the smallest best column and matches the first equal right line of a single left line.

#include "diff/diffrecords.h"

#include <cstdint>
#include <vector>

// How the work is divided; every setting gives the same matches, only time and memory differ.
struct TAlignTuning {
  // Pieces with at most this many unmatched lines are solved by the cost walk, whose table grows
  // with its square (512: about 0.5 MB); below 0 the walk is never used. Larger pieces are split
  // by the bit-parallel rows, which costs less where many lines are alike.
  std::int64_t WalkMaxCost = 512;
  // Sides that differ in at most this many lines, and in at most one of LinearWalkLinesPerCost
  // lines of both, are walked whole first, unsplit, as long as the walk stays about linear: it
  // gives up after twice as many steps as the sides have lines (its memory grows with the square of
  // this cost: 4096 is at most 32 MB). Below 0, never. Where more lines differ, splitting costs less.
  std::int64_t LinearWalkMaxCost = 4096;
  std::int64_t LinearWalkLinesPerCost = 512;
  // Width of the column strips of the bit-parallel rows, in 64-bit words.
  std::int32_t StripWords = 8;
  // Recursion levels that may hand half of their work to a second thread; 0 keeps one thread.
  int ParallelDepth = 2;
  // Smallest table area (cells inside the band) worth a second thread.
  std::int64_t ParallelMinCells = std::int64_t(1) << 24;
  // Lines whose id never occurs on the other side are taken out before the search.
  bool DiscardUnmatched = true;
};

// The matches in ascending order of both indices. Ids must lie in 0 … idCount − 1. The sequences
// are taken by value: moved in, they are reused as working memory.
std::vector<TMatch> LeftmostLcs(std::vector<std::int32_t> left, std::vector<std::int32_t> right,
                                std::int32_t idCount, const TAlignTuning& tuning = {});
