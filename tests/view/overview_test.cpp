// The overview strip's runs and its scale: which rows a pixel row stands for, from a handful of
// rows in a tall strip to a million rows in a short one.

#include "view/diffoverview.h"

#include <gtest/gtest.h>

namespace {

TDiffItems Kinds(const char* letters) {
  TDiffItems items;
  for (const char* c = letters; *c; ++c) {
    TDiffItem item;
    item.Kind = *c == 'D' ? dkDifferent : *c == 'L' ? dkLeftOnly : *c == 'R' ? dkRightOnly : dkEqual;
    items.append(item);
  }
  return items;
}

struct TRun {
  int First, Last;
  TDiffKind Kind;
};

std::vector<TRun> Runs(const char* letters) {
  std::vector<TRun> runs;
  for (const TOverviewRun& run : OverviewRuns(Kinds(letters))) runs.push_back({run.First, run.Last, run.Kind});
  return runs;
}

bool operator==(const TRun& a, const TRun& b) { return a.First == b.First && a.Last == b.Last && a.Kind == b.Kind; }
void PrintTo(const TRun& r, std::ostream* os) { *os << "{" << r.First << "-" << r.Last << " kind " << int(r.Kind) << "}"; }

TEST(OverviewRunsTest, OneRunPerStretchOfOneKind) {
  EXPECT_EQ(Runs("EDDELE"), (std::vector<TRun>{{1, 2, dkDifferent}, {4, 4, dkLeftOnly}}));
  // A block of mixed kinds gives a run per kind, in order.
  EXPECT_EQ(Runs("LLRDD"), (std::vector<TRun>{{0, 1, dkLeftOnly}, {2, 2, dkRightOnly}, {3, 4, dkDifferent}}));
  EXPECT_EQ(Runs("DEDR"), (std::vector<TRun>{{0, 0, dkDifferent}, {2, 2, dkDifferent}, {3, 3, dkRightOnly}}));
  EXPECT_TRUE(Runs("EEE").empty());
  EXPECT_TRUE(Runs("").empty());
}

// Every item is shown on exactly the pixel rows from its top to its bottom, and every pixel row
// shows at least one item.
void ExpectScaleCoversEverything(qsizetype items, int height) {
  const TOverviewScale scale(items, height);
  qsizetype expectedFirst = 0;
  for (int y = 0; y < height; ++y) {
    const auto [first, end] = scale.ItemsAt(y);
    ASSERT_LT(first, end) << "y " << y;
    ASSERT_LE(end, items);
    for (qsizetype item : {first, end - 1}) {
      ASSERT_LE(scale.Top(item), y) << "item " << item << " y " << y;
      ASSERT_GT(scale.Bottom(item), y) << "item " << item << " y " << y;
    }
    // Pixel rows follow each other without skipping an item.
    ASSERT_TRUE(first == expectedFirst || first == expectedFirst - 1) << "y " << y;
    expectedFirst = end;
  }
  EXPECT_EQ(expectedFirst, items);
}

TEST(OverviewScaleTest, EveryPixelRowShowsTheItemsThatStandThere) {
  ExpectScaleCoversEverything(3, 300);
  ExpectScaleCoversEverything(7, 10);
  ExpectScaleCoversEverything(1000, 333);
  ExpectScaleCoversEverything(1'000'000, 577);
  ExpectScaleCoversEverything(1, 1);
}

}  // namespace
