// What the overview strip costs on a comparison of 1,000,000 rows: finding its runs when the rows
// change, and painting it, for rows with a difference every 100 rows and for the worst case of
// a difference on every other row. Prints its figures.
//
//   view_overview_bench [rows]

#include "view/diffoverview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

namespace {

TDiffItems Rows(int count, int every) {
  TDiffItems items(count);
  const TDiffKind kinds[] = {dkDifferent, dkLeftOnly, dkRightOnly};
  for (int i = 0; i < count; ++i) items[i].Kind = i % every == 0 ? kinds[(i / every) % 3] : dkEqual;
  return items;
}

double Milliseconds(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

void Measure(const char* name, const TDiffItems& items) {
  constexpr int Paints = 50;
  TDiffOverview strip;
  strip.resize(TDiffOverview::StripWidth, 800);
  QElapsedTimer clock;
  clock.start();
  strip.SetRows(items);
  const double runs = Milliseconds(clock);
  strip.SetVisibleItems(int(items.size() / 2), 40);
  QImage image(strip.size(), QImage::Format_RGB32);
  clock.restart();
  for (int k = 0; k < Paints; ++k) strip.render(&image);
  const double paint = Milliseconds(clock) / Paints;
  std::printf("%-36s %8lld rows %7lld runs  runs found in %7.2f ms  one paint (%d px high) %6.3f ms\n", name,
              qlonglong(items.size()), qlonglong(strip.Runs().size()), runs, strip.height(), paint);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1'000'000;
  Measure("a difference every 100 rows", Rows(rows, 100));
  Measure("a difference on every other row", Rows(rows, 2));
  return 0;
}
