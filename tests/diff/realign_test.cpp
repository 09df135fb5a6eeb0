// Re-alignment after a change against the whole alignment of the changed sides: the matches and
// the rows must be the same, change after change, and most local changes must be solved locally.

#include "diff/diffchecks.h"
#include "diff/diffrows.h"
#include "diff/leftmostlcs.h"
#include "diff/realign.h"
#include "diff/referencediff.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using TIds = std::vector<std::int32_t>;

// Sides as ids: lines of their own (unique) mixed with lines from a small vocabulary (braces and
// blank lines of real files) in a proportion each scenario picks.
class TScenario {
public:
  TScenario(unsigned seed, int vocabulary, int repeatedPercent)
      : FRng(seed), FVocabulary(std::max(vocabulary, 1)), FRepeated(repeatedPercent), FNextId(FVocabulary) {}

  int Pick(int bound) { return std::uniform_int_distribution<int>(0, std::max(bound - 1, 0))(FRng); }

  std::int32_t NewLine() { return Pick(100) < FRepeated ? std::int32_t(Pick(FVocabulary)) : FNextId++; }
  TIds NewLines(int count) {
    TIds ids;
    for (int i = 0; i < count; ++i) ids.push_back(NewLine());
    return ids;
  }
  // A copy with some lines changed, inserted or deleted.
  TIds Edited(const TIds& from, int edits) {
    TIds ids = from;
    for (int e = 0; e < edits; ++e) {
      const int at = Pick(int(ids.size()) + 1);
      switch (Pick(3)) {
        case 0: if (at < int(ids.size())) ids[at] = NewLine(); break;
        case 1: ids.insert(ids.begin() + at, NewLine()); break;
        default: if (at < int(ids.size())) ids.erase(ids.begin() + at);
      }
    }
    return ids;
  }
  std::int32_t IdCount() const { return FNextId; }

  // A change of one side of the kinds the workspace makes: an edit, lines inserted or deleted, a
  // block of the other side copied over the lines facing it, a long stretch replaced, anywhere and
  // often at the ends.
  TSideEdit Change(TIds sides[2], const std::vector<TMatch>& matches) {
    TSideEdit change;
    change.Side = Pick(2);
    TIds& side = sides[change.Side];
    const TIds& other = sides[1 - change.Side];
    const int size = int(side.size());
    const int roll = Pick(10);
    change.First = roll == 0 ? 0 : roll == 1 ? size : Pick(size + 1);
    const int room = size - change.First;
    TIds added;
    switch (Pick(7)) {
      case 0:  // an edit
        change.Removed = std::min(1, room);
        added = {Pick(3) ? NewLine() : other.empty() ? NewLine() : other[Pick(int(other.size()))]};
        break;
      case 1: added = NewLines(1 + Pick(4)); break;  // inserted
      case 2: change.Removed = std::min(room, 1 + Pick(6)); break;  // deleted
      case 3: {  // the other side's lines facing these copied over them
        change.Removed = std::min(room, Pick(12));
        const int facing = FacingLine(matches, change.Side, change.First, int(other.size()));
        const int length = std::min(int(other.size()) - facing, change.Removed + Pick(5) - 2);
        if (length > 0) added.assign(other.begin() + facing, other.begin() + facing + length);
        break;
      }
      case 4: {  // a long stretch of the other side, from anywhere
        const int from = Pick(int(other.size()) + 1);
        const int length = std::min(int(other.size()) - from, Pick(200));
        change.Removed = std::min(room, Pick(40));
        added.assign(other.begin() + from, other.begin() + from + length);
        break;
      }
      case 5:  // a long stretch replaced by new lines
        change.Removed = std::min(room, Pick(150));
        added = NewLines(Pick(150));
        break;
      default:  // lines of the vocabulary only
        change.Removed = std::min(room, Pick(4));
        for (int i = Pick(5); i > 0; --i) added.push_back(std::int32_t(Pick(FVocabulary)));
    }
    change.Added = std::int32_t(added.size());
    side.erase(side.begin() + change.First, side.begin() + change.First + change.Removed);
    side.insert(side.begin() + change.First, added.begin(), added.end());
    return change;
  }

private:
  // The other side's line that the old path puts at this line of the side.
  static int FacingLine(const std::vector<TMatch>& matches, int side, int line, int otherSize) {
    for (const TMatch& m : matches)
      if ((side == 0 ? m.L : m.R) >= line) return std::min(otherSize, std::max(0, (side == 0 ? m.R : m.L) - ((side == 0 ? m.L : m.R) - line)));
    return otherSize;
  }

  std::mt19937 FRng;
  int FVocabulary, FRepeated;
  std::int32_t FNextId;
};

struct TTally {
  int Changes = 0, Local = 0;
};

// Changes one scenario's sides again and again, each time checking the patched matches against
// the whole alignment.
void RunScenario(TScenario& s, TIds sides[2], int changes, TTally& tally, const std::string& name) {
  std::vector<TMatch> matches = LeftmostLcs(sides[0], sides[1], s.IdCount());
  TKeyCounts counts(sides[0], sides[1], s.IdCount());
  for (int k = 0; k < changes; ++k) {
    const TIds old[2] = {sides[0], sides[1]};
    const TSideEdit change = s.Change(sides, matches);
    const auto removed = std::span(old[change.Side]).subspan(change.First, change.Removed);
    TMatchPatch patch = RealignMatches(matches, change, removed, sides[0], sides[1], s.IdCount(), counts);
    const bool local = patch.Local;
    ApplyMatchPatch(matches, std::move(patch));
    const std::vector<TMatch> expected = LeftmostLcs(sides[0], sides[1], s.IdCount());
    ASSERT_EQ(matches, expected) << name << ", change " << k << ": side " << change.Side << " lines "
                                 << change.First << " + " << change.Removed << " -> " << change.Added
                                 << (local ? " (local)" : " (whole)");
    counts.Replace(change.Side, removed, std::span(sides[change.Side]).subspan(change.First, change.Added));
    ++tally.Changes;
    tally.Local += local;
  }
}

// Short sides from few distinct lines: most of the work is in deciding ties, and windows reach
// the ends of the sides.
TEST(RealignTest, ShortSidesWithManyTies) {
  TTally tally;
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    TScenario s(seed, 1 + seed % 7, int(seed * 37 % 101));
    TIds sides[2];
    sides[0] = s.NewLines(s.Pick(60));
    sides[1] = seed % 4 ? s.Edited(sides[0], s.Pick(10)) : s.NewLines(s.Pick(60));
    RunScenario(s, sides, 15, tally, "seed " + std::to_string(seed));
  }
  EXPECT_GT(tally.Local, tally.Changes / 3) << tally.Local << " of " << tally.Changes;
}

TEST(RealignTest, LongNearlyEqualSidesAreRealignedLocally) {
  TTally tally;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    TScenario s(1000 + seed, 8, 20);
    TIds sides[2];
    sides[0] = s.NewLines(3000 + s.Pick(3000));
    sides[1] = s.Edited(sides[0], 3 + s.Pick(60));
    RunScenario(s, sides, 20, tally, "seed " + std::to_string(1000 + seed));
  }
  EXPECT_GT(tally.Local, tally.Changes * 8 / 10) << tally.Local << " of " << tally.Changes;
}

}  // namespace
