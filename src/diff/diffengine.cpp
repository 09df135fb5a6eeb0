/*
 * Turns two line lists into an alignment: each line's key under the options becomes an integer id,
 * the leftmost longest common subsequence of the two id sequences gives the matched index pairs,
 * and those pairs with the original lines build the rows. The UTF-8 forms stop at the matches.
 */
#include "diff/diffengine.h"

#include "diff/diffrows.h"
#include "diff/leftmostlcs.h"
#include "diff/linekeys.h"

// The pipeline: keys as ids, the common subsequence, then the rows.
TDiffItems ComputeDiff(const QStringList& left, const QStringList& right, TDiffOptions options) {
  TLineIds ids = InternKeys(left, right, options);
  const std::vector<TMatch> matches = LeftmostLcs(std::move(ids.Left), std::move(ids.Right), ids.DistinctCount);
  return BuildRows(matches, left, right, options);
}

TDiffItems ComputeDiffWithKeys(const QStringList& left, const QStringList& right, TDiffOptions options,
                               TKeyNumbering& numbering) {
  // The numbering is kept from the last call and now holds these sides' keys.
  TLineIds ids = numbering.Number(left, right, options);
  const std::vector<TMatch> matches = LeftmostLcs(std::move(ids.Left), std::move(ids.Right), ids.DistinctCount);
  return BuildRows(matches, left, right, options);
}

std::vector<TMatch> ComputeMatches(const TUtf8Lines& left, const TUtf8Lines& right, TDiffOptions options) {
  TLineIds ids = InternKeys(left, right, options);
  return LeftmostLcs(std::move(ids.Left), std::move(ids.Right), ids.DistinctCount);
}

std::vector<TMatch> ComputeMatches(const TUtf8Lines& left, const TUtf8Lines& right, TDiffOptions options,
                                   TLineIds& ids) {
  ids = InternKeys(left, right, options);
  // Not moved, unlike above, because the caller reads these ids again afterwards.
  return LeftmostLcs(ids.Left, ids.Right, ids.DistinctCount);
}
