// What painting a screen of changed rows costs: the grid at the window's first-start size filled
// with changed rows, painted once after the fill (the changed-word ranges of the shown rows are
// computed then) and again and again afterwards (they are kept). Prints its figures.
//
//   view_gridpaint_bench [repeats]

#include "view/diffgrid.h"
#include "view/highlightranges.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>

namespace {

constexpr int RowCount = 5'000;

struct TSides {
  TDiffItems Items;
  QStringList Left;
  QStringList Right;
};

// Every row changed: the right line is the left one with every fifth word replaced.
TSides ChangedRows(int wordsPerLine) {
  static const QStringList words{"value", "compute", "alpha", "beta", "(", ")", "->", "result", "=", "+", "nullptr",
                                 "std::vector<int>", "if", "return", "&&", "gamma", "delta", ";", ","};
  QRandomGenerator rng(11);
  TSides sides;
  for (int row = 0; row < RowCount; ++row) {
    QString left, right;
    for (int w = 0; w < wordsPerLine; ++w) {
      const QString word = words[rng.bounded(int(words.size()))];
      left += word + u' ';
      right += (w % 5 == 2 ? words[rng.bounded(int(words.size()))] + QStringLiteral("_x") : word) + u' ';
    }
    sides.Left << left;
    sides.Right << right;
    TDiffItem item;
    item.LeftIndex = item.RightIndex = row;
    item.Kind = dkDifferent;
    sides.Items << item;
  }
  return sides;
}

double Milliseconds(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

void PaintScreens(const char* name, int wordsPerLine, int repeats) {
  const TSides sides = ChangedRows(wordsPerLine);
  TDiffGrid grid;
  grid.resize(1138, 540);
  grid.SetColWidth(0, 120);
  grid.SetColWidth(1, 500);
  grid.SetColWidth(2, 500);
  grid.show();
  QImage screen(grid.size(), QImage::Format_RGB32);

  grid.FillTextRows(sides.Items, sides.Left, sides.Right, false);
  const qint64 before = grid.Model().HighlightComputations();
  QElapsedTimer clock;
  clock.start();
  grid.render(&screen);
  const double first = Milliseconds(clock);
  const qint64 computedFirst = grid.Model().HighlightComputations() - before;

  clock.restart();
  for (int k = 0; k < repeats; ++k) grid.render(&screen);
  const double repeated = Milliseconds(clock) / repeats;
  const qint64 computedAgain = grid.Model().HighlightComputations() - before - computedFirst;

  // The ranges of the shown rows alone, as every paint computed them before they were kept.
  clock.restart();
  for (int row = 0; row < int(computedFirst); ++row) {
    ComputeHighlightRanges(sides.Left[row], sides.Right[row], false);
    ComputeHighlightRanges(sides.Right[row], sides.Left[row], false);
  }
  const double ranges = Milliseconds(clock);

  std::printf("%-28s %5d chars/line  %3d rows shown  first paint %8.2f ms (%lld rows' ranges computed)  "
              "repeated paint %8.2f ms (%lld computed in %d paints)  ranges of the shown rows alone %8.2f ms\n",
              name, int(sides.Left[0].size()), grid.VisibleRowCount(), first, qlonglong(computedFirst), repeated,
              qlonglong(computedAgain), repeats, ranges);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  PaintScreens("source lines", 12, repeats);
  PaintScreens("long changed lines", 400, repeats);
  PaintScreens("very long changed lines", 3000, repeats);
  return 0;
}
