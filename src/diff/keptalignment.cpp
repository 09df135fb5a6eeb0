/*
 * Keeps the alignment in step with edits. AlignAll numbers both sides, counts the key ids and
 * finds the matches. Realign rewrites the changed side's ids in place and returns a match patch,
 * and Apply installs it. FAligned is false from the start of either call until it completes.
 */
#include "diff/keptalignment.h"

#include "diff/leftmostlcs.h"

#include <future>

void TKeptAlignment::AlignAll(const TLineSource& sides, const TDiffOptions& options) {
  FAligned = false;
  FMatches = {};
  TLineIds ids = FNumbering.NumberAll(sides, options);
  FIds[0] = std::move(ids.Left);
  FIds[1] = std::move(ids.Right);
  // Only later changes read the counts: they are counted while the matches are found.
  std::future<TKeyCounts> counts = std::async(std::launch::async, [this, idCount = ids.DistinctCount] {
    return TKeyCounts(FIds[0], FIds[1], idCount);
  });
  FMatches = LeftmostLcs(FIds[0], FIds[1], ids.DistinctCount);
  FCounts = counts.get();
  FOptions = options;
  FAligned = true;
}

TMatchPatch TKeptAlignment::Realign(const TLineSource& sides, const TSideEdit& change) {
  FAligned = false;
  std::vector<std::int32_t>& ids = FIds[change.Side];
  const auto first = ids.begin() + change.First;
  // The old ids are copied before they are overwritten below, since RealignMatches needs them.
  const std::vector<std::int32_t> removed(first, first + change.Removed);
  const std::vector<std::int32_t> added =
      FNumbering.Number(sides, change.Side, change.First, qsizetype(change.First) + change.Added);
  // The ids of the changed side become those of its new lines, in place.
  const qsizetype common = std::min(change.Removed, change.Added);
  std::copy(added.begin(), added.begin() + common, first);
  // Example: Removed 3 and Added 1 copy one new id over the first old id and erase the other two.
  if (change.Added > change.Removed) ids.insert(first + common, added.begin() + common, added.end());
  else ids.erase(first + common, first + change.Removed);
  TMatchPatch patch = RealignMatches(FMatches, change, removed, FIds[0], FIds[1], FNumbering.Count(), FCounts);
  // The counts are updated only after RealignMatches, so it reads the counts of the sides before
  // the change.
  FCounts.Replace(change.Side, removed, added);
  return patch;
}

void TKeptAlignment::Apply(TMatchPatch patch) {
  ApplyMatchPatch(FMatches, std::move(patch));
  FAligned = true;
}
