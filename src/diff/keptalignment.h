#pragma once
// The alignment of two sides kept for the next change: the keys of both sides numbered, the ids
// of every line, the matches and how often each key occurs. After a change of one side, only the
// lines the change brought are keyed, and the matches are found again near the change
// (diff/realign.h), exactly as the whole alignment would give them.

#include "diff/linekeys.h"
#include "diff/realign.h"

#include <vector>

class TKeptAlignment {
public:
  // Numbers every line of both sides and aligns them.
  void AlignAll(const TLineSource& sides, const TDiffOptions& options);
  // The kept state describes sides aligned under these options.
  bool IsFor(const TDiffOptions& options) const { return FAligned && options == FOptions; }
  const std::vector<TMatch>& Matches() const { return FMatches; }
  // The key ids of a side's lines, and how often each id occurs.
  const std::vector<std::int32_t>& Ids(int side) const { return FIds[side]; }
  const TKeyCounts& Counts() const { return FCounts; }

  // Lines [First, First + Removed) of the changed side were replaced by the lines [First, First +
  // Added) of the sides given. The patch that turns Matches() into the matches of these sides;
  // Apply it next. Until then, and when this raises, the state describes no sides.
  TMatchPatch Realign(const TLineSource& sides, const TSideEdit& change);
  void Apply(TMatchPatch patch);

private:
  TDiffOptions FOptions;
  bool FAligned = false;
  TSourceNumbering FNumbering;
  std::vector<std::int32_t> FIds[2];
  TKeyCounts FCounts;
  std::vector<TMatch> FMatches;
};
