// What painting a screen of changed rows costs: the grid at the window's first-start size filled
// with changed rows, painted once after the fill (the changed-word ranges of the shown rows are
// computed then) and again and again afterwards (they are kept); then a screen that holds a changed
// line of a megabyte. Prints its figures.
//
//   view_gridpaint_bench [repeats]

#include "view/diffgrid.h"
#include "diff/highlightranges.h"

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

// The grid as the window first shows it.
void ShowAtFirstStartSize(TDiffGrid& grid) {
  grid.resize(1138, 540);
  grid.SetColWidth(0, 120);
  grid.SetColWidth(1, 500);
  grid.SetColWidth(2, 500);
  grid.show();
}

void PaintScreens(const char* name, int wordsPerLine, int repeats) {
  const TSides sides = ChangedRows(wordsPerLine);
  TDiffGrid grid;
  ShowAtFirstStartSize(grid);
  QImage screen(grid.size(), QImage::Format_RGB32);

  grid.FillTextRows(sides.Items, TLineStore(sides.Left, {}), TLineStore(sides.Right, {}), false);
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

// A screen that holds a changed line of a megabyte (a one-line JSON file with one name changed in
// its middle) among short rows: the fill with its row heights, the first paint (which computes
// the changed-word ranges) and the paints after it.
void PaintMegabyteLine(int repeats) {
  TSides sides;
  QString json = QStringLiteral("{");
  for (int k = 0; json.size() < 1'000'000; ++k) json += QStringLiteral("\"name%1\": %2, ").arg(k).arg(k * 7);
  json += u'}';
  QString changed = json;
  const qsizetype middle = changed.indexOf(QStringLiteral("\"name"), changed.size() / 2) + 1;
  changed[middle] = u'N';
  for (int row = 0; row < 40; ++row) {
    const bool big = row == 3;
    sides.Left << (big ? json : QStringLiteral("row %1 left").arg(row));
    sides.Right << (big ? changed : QStringLiteral("row %1 right").arg(row));
    TDiffItem item;
    item.LeftIndex = item.RightIndex = row;
    item.Kind = dkDifferent;
    sides.Items << item;
  }
  TDiffGrid grid;
  ShowAtFirstStartSize(grid);
  QImage screen(grid.size(), QImage::Format_RGB32);
  QElapsedTimer clock;
  clock.start();
  grid.FillTextRows(sides.Items, TLineStore(sides.Left, {}), TLineStore(sides.Right, {}), false);
  const double fill = Milliseconds(clock);
  clock.restart();
  grid.render(&screen);
  const double first = Milliseconds(clock);
  clock.restart();
  for (int k = 0; k < repeats; ++k) grid.render(&screen);
  const double repeated = Milliseconds(clock) / repeats;
  clock.restart();
  const THighlightRanges ranges = ComputeHighlightRanges(changed, json, false);
  const double alone = Milliseconds(clock);
  std::printf("%-28s %7d chars  fill with row heights %8.2f ms  first paint %8.2f ms  repeated paint %8.2f ms  "
              "ranges of the line alone %6.2f ms (marked at %d, %d chars; the change is at %lld)\n",
              "1 MB changed line", int(json.size()), fill, first, repeated, alone,
              ranges.isEmpty() ? -1 : ranges[0].Start, ranges.isEmpty() ? 0 : ranges[0].Len, qlonglong(middle));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  PaintScreens("source lines", 12, repeats);
  PaintScreens("long changed lines", 400, repeats);
  PaintScreens("very long changed lines", 3000, repeats);
  PaintMegabyteLine(repeats);
  return 0;
}
