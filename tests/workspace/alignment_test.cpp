// The rows after a change, found from the alignment kept for the sides before it, against the
// rows of the whole alignment of the changed sides: the same rows, change after change, under
// each set of options.

#include "workspace/alignment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <ostream>

namespace {

struct TOptionsCase {
  const char* Name;
  TDiffOptions Options;
};

void PrintTo(const TOptionsCase& c, std::ostream* out) { *out << c.Name; }

class KeptAlignmentTest : public ::testing::TestWithParam<TOptionsCase> {
protected:
  QRandomGenerator Random{28};

  int Pick(int bound) { return bound <= 0 ? 0 : int(Random.bounded(bound)); }
  // Lines of real files repeat: braces, blank lines, a few statements; cases and spaces differ.
  QString Line() {
    static const QStringList common = {"{", "}", "", "  ", "return x;", "Return X;", "x  = 1;", "x = 1;"};
    return Pick(3) == 0 ? QStringLiteral("line %1").arg(Pick(400)) : common[Pick(int(common.size()))];
  }
  QStringList Lines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines.append(Line());
    return lines;
  }
  TLineStore Store(int count) { return TLineStore(Lines(count), TLineBreakStyle()); }

  // A change of the kinds the window makes: an edit, lines typed in or removed, a stretch of the
  // other side copied over, an undo (a side as it was a few changes ago), a whole-side copy.
  void Change(TSideStores& sides, const QList<TSideStores>& history) {
    const TSide side = TSide(Pick(2));
    TLineStore& store = sides[side];
    const TLineStore& other = sides[OtherSide(side)];
    const int at = Pick(int(store.size()) + 1);
    const int room = int(store.size()) - at;
    switch (Pick(7)) {
      case 0: if (room > 0) store.SetLine(at, Line()); break;
      case 1: store.Replace(at, 0, Lines(1 + Pick(3))); break;
      case 2: store.Replace(at, std::min(room, 1 + Pick(5)), QStringList()); break;
      case 3: {
        const int from = Pick(int(other.size()));
        store.Replace(at, std::min(room, Pick(6)), other, from, std::min<qsizetype>(other.size() - from, Pick(8)));
        break;
      }
      case 4: if (!history.isEmpty()) sides = history[Pick(int(history.size()))]; break;
      case 5: if (Pick(10) == 0) store.Assign(other, QList<qsizetype>(other.size(), -1)); break;
      default: store.Replace(at, std::min(room, 1), Lines(1)); break;
    }
  }
};

TEST_P(KeptAlignmentTest, RowsAfterEveryChangeAreThoseOfTheWholeAlignment) {
  const TDiffOptions options = GetParam().Options;
  TSideStores sides{Store(300), Store(300)};
  std::unique_ptr<TAlignedSides> kept;
  TDiffItems rows = AlignSides(sides, options, kept, {}).Rows;
  QList<TSideStores> history;
  int patched = 0;
  for (int step = 0; step < 300; ++step) {
    history.append(sides);
    if (history.size() > 3) history.removeFirst();
    Change(sides, history);
    const TAlignedRows aligned = AlignSides(sides, options, kept, rows);
    if (aligned.Patched) {
      ++patched;
      ApplyRowPatch(rows, aligned.Patch);
    } else {
      rows = aligned.Rows;
    }
    ASSERT_EQ(rows, AlignSides(sides[sdLeft], sides[sdRight], options)) << "step " << step;
  }
  EXPECT_GT(patched, 200) << "most changes are re-aligned near them";
}

INSTANTIATE_TEST_SUITE_P(Options, KeptAlignmentTest,
                         ::testing::Values(TOptionsCase{"Exact", {}},
                                           TOptionsCase{"IgnoringCaseAndSpaces", {true, false, true, false, true, false, {}}},
                                           TOptionsCase{"IgnoringBlankLines", {false, true, false, false, false, true, {}}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Lines longer than a kept key's packed length, equal but for their last character: lines the
// changes bring get the ids of their equals, and only of those.
TEST(KeptAlignmentLongKeys, LongLinesThatDifferAtTheirEndStayApart) {
  const QString stem(0x10000 + 5, u'w');
  const QString a = stem + u'a', b = stem + u'b', c = stem + u'c';
  TSideStores sides{TLineStore(QStringList{a, "x", b, "y"}, TLineBreakStyle()),
                    TLineStore(QStringList{b, "x", a, "y"}, TLineBreakStyle())};
  std::unique_ptr<TAlignedSides> kept;
  TDiffItems rows = AlignSides(sides, {}, kept, {}).Rows;
  const QStringList added[] = {{a}, {c, b}, {b, a, c}};
  for (const QStringList& lines : added) {
    sides[sdRight].Replace(1, 0, lines);
    const TAlignedRows aligned = AlignSides(sides, {}, kept, rows);
    if (aligned.Patched) ApplyRowPatch(rows, aligned.Patch);
    else rows = aligned.Rows;
    ASSERT_EQ(rows, AlignSides(sides[sdLeft], sides[sdRight], {})) << lines.size();
  }
}

}  // namespace
