#include "diff/quickbound.h"

#include <algorithm>
#include <vector>

namespace {

// A line that occurs exactly once on each side, by its positions there.
struct TAnchor {
  std::int32_t I, J;
};

// The lines that occur exactly once on each side, in left order. The counts are kept in two bits
// per side, since only "once" matters.
std::vector<TAnchor> UniquePairs(std::span<const std::int32_t> a, std::span<const std::int32_t> b, std::int32_t idCount) {
  std::vector<std::uint8_t> counts(idCount, 0);  // bits 0-1: in a, bits 2-3: in b, each up to 2
  std::vector<std::int32_t> posB(idCount);
  for (std::int32_t id : a)
    if ((counts[id] & 3) < 2) ++counts[id];
  for (std::size_t j = 0; j < b.size(); ++j) {
    if ((counts[b[j]] >> 2) < 2) counts[b[j]] += 4;
    posB[b[j]] = static_cast<std::int32_t>(j);
  }
  std::vector<TAnchor> pairs;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (counts[a[i]] == (1 | 4)) pairs.push_back({static_cast<std::int32_t>(i), posB[a[i]]});
  return pairs;
}

// Equal lines matched forwards from (i, j) and backwards from (iEnd, jEnd), without crossing.
std::int64_t ExtendGap(std::span<const std::int32_t> a, std::span<const std::int32_t> b, std::int64_t i, std::int64_t j,
                       std::int64_t iEnd, std::int64_t jEnd) {
  std::int64_t matched = 0;
  while (i < iEnd && j < jEnd && a[i] == b[j]) ++i, ++j, ++matched;
  while (iEnd > i && jEnd > j && a[iEnd - 1] == b[jEnd - 1]) --iEnd, --jEnd, ++matched;
  return matched;
}

}  // namespace

std::int64_t QuickCommonLength(std::span<const std::int32_t> a, std::span<const std::int32_t> b, std::int32_t idCount) {
  // The longest subsequence of the pairs increasing in J (patience sorting with back links), then
  // its anchors walked from the last to the first with the gaps around them.
  const std::vector<TAnchor> pairs = UniquePairs(a, b, idCount);
  std::vector<std::int32_t> pileTops, previous(pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    // Nearly equal sides give pairs nearly in order: most go on top of the last pile.
    const bool last = !pileTops.empty() && pairs[pileTops.back()].J < pairs[p].J;
    const auto pile = last ? pileTops.end()
                           : std::lower_bound(pileTops.begin(), pileTops.end(), pairs[p].J,
                                              [&](std::int32_t top, std::int32_t j) { return pairs[top].J < j; });
    previous[p] = pile == pileTops.begin() ? -1 : *(pile - 1);
    if (pile == pileTops.end()) pileTops.push_back(static_cast<std::int32_t>(p));
    else *pile = static_cast<std::int32_t>(p);
  }
  std::int64_t matched = 0, iEnd = static_cast<std::int64_t>(a.size()), jEnd = static_cast<std::int64_t>(b.size());
  for (std::int32_t p = pileTops.empty() ? -1 : pileTops.back(); p >= 0; p = previous[p]) {
    matched += ExtendGap(a, b, pairs[p].I + 1, pairs[p].J + 1, iEnd, jEnd) + 1;
    iEnd = pairs[p].I;
    jEnd = pairs[p].J;
  }
  return matched + ExtendGap(a, b, 0, 0, iEnd, jEnd);
}

std::int64_t DiagonalCommonLength(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  constexpr std::size_t kLookAhead = 8;
  // How far ahead in there the line comes again, or 0 when it does not within the look-ahead.
  const auto ahead = [](std::span<const std::int32_t> in, std::size_t from, std::int32_t line) {
    for (std::size_t k = 1; k <= kLookAhead && from + k < in.size(); ++k)
      if (in[from + k] == line) return k;
    return std::size_t(0);
  };
  std::int64_t matched = 0;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      ++matched, ++i, ++j;
      continue;
    }
    const std::size_t inB = ahead(b, j, a[i]), inA = ahead(a, i, b[j]);
    if (inB != 0 && (inA == 0 || inB <= inA)) j += inB;
    else if (inA != 0) i += inA;
    else ++i, ++j;
  }
  return matched;
}
