#pragma once
// Re-alignment after a change of one side: the matches of the changed sides, always exactly those
// LeftmostLcs gives for them, found near the change when a local check proves that the rest of the
// old matches still holds, and by the whole alignment when it cannot.

#include "diff/diffrecords.h"

#include <cstdint>
#include <span>
#include <vector>

// Lines [First, First + Removed) of one side were replaced by the lines [First, First + Added) of
// the new side; the other side stayed as it was.
struct TSideEdit {
  int Side = 0;  // 0 left, 1 right
  std::int32_t First = 0;
  std::int32_t Removed = 0;
  std::int32_t Added = 0;
  std::int32_t Shift() const { return Added - Removed; }
};

// How often each key id occurs on each side, counted up to 255 (more stays 255). The re-alignment
// reads it for the sides before a change; Replace brings it to the sides after.
class TKeyCounts {
public:
  TKeyCounts() = default;
  TKeyCounts(std::span<const std::int32_t> left, std::span<const std::int32_t> right, std::int32_t idCount);
  void Replace(int side, std::span<const std::int32_t> removed, std::span<const std::int32_t> added);
  // Exactly once on each side.
  bool OnceEach(std::int32_t id) const { return Count(0, id) == 1 && Count(1, id) == 1; }
  bool Occurs(int side, std::int32_t id) const { return Count(side, id) != 0; }

private:
  std::uint8_t Count(int side, std::int32_t id) const {
    return std::size_t(id) < FCounts[side].size() ? FCounts[side][id] : 0;
  }
  std::vector<std::uint8_t> FCounts[2];
};

// The new matches as an edit of the old ones: old matches [Begin, End) are replaced by Matches,
// and the old matches from End on keep their place, moved by Shift lines on the changed side.
struct TMatchPatch {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::vector<TMatch> Matches;
  int Side = 0;
  std::int32_t Shift = 0;
  bool Local = false;  // found near the change; otherwise the whole alignment was computed
};

// The patch that turns the matches of the old sides into LeftmostLcs(newLeft, newRight, idCount).
// oldMatches are LeftmostLcs of the old sides; removed holds the ids of the lines the change took
// out; all ids come from one numbering and lie below idCount; counts are those of the old sides.
TMatchPatch RealignMatches(std::span<const TMatch> oldMatches, const TSideEdit& change,
                           std::span<const std::int32_t> removed, std::span<const std::int32_t> newLeft,
                           std::span<const std::int32_t> newRight, std::int32_t idCount, const TKeyCounts& counts);

// The old matches with the patch applied.
void ApplyMatchPatch(std::vector<TMatch>& matches, TMatchPatch patch);
