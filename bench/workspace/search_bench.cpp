// What a search through a large comparison costs: 1,000,000 rows of source-like lines, searched
// from the first row for a text that no line holds (every row is read), with and without regard
// to case, and for a text that only the last row holds. Prints its figures.
//
//   bench_find [rows]

#include "workspace/search.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct TSides {
  TDiffItems Items;
  QStringList Left;
  QStringList Right;
};

// Every row a pair of lines; every 50th pair changed.
TSides SourceRows(int rows) {
  TSides sides;
  sides.Items.reserve(rows);
  sides.Left.reserve(rows);
  sides.Right.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    const QString line = QStringLiteral("    result_%1 = compute(alpha, beta + %2); // step %3").arg(i % 977).arg(i).arg(i % 31);
    sides.Left.append(line);
    sides.Right.append(i % 50 == 0 ? line + QStringLiteral(" changed") : line);
    TDiffItem item;
    item.LeftIndex = item.RightIndex = i;
    item.Kind = i % 50 == 0 ? dkDifferent : dkEqual;
    sides.Items.append(item);
  }
  sides.Left.last() = QStringLiteral("    the Last Line of the file");
  return sides;
}

void Measure(const char* name, const TSides& sides, const QString& text, Qt::CaseSensitivity cs) {
  constexpr int Repeats = 5;
  TFindMatch match;
  QElapsedTimer clock;
  double best = 1e300;
  for (int k = 0; k < Repeats; ++k) {
    clock.start();
    match = FindInRows(sides.Items, sides.Left, sides.Right, {text, cs}, 0, fdForward);
    best = std::min(best, clock.nsecsElapsed() / 1e6);
  }
  std::printf("%-44s %8lld rows  best of %d: %8.1f ms  (match at item %d)\n", name, qlonglong(sides.Items.size()),
              Repeats, best, match.Item);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1'000'000;
  const TSides sides = SourceRows(rows);
  Measure("absent text, match case", sides, QStringLiteral("zebra_crossing"), Qt::CaseSensitive);
  Measure("absent text, any case", sides, QStringLiteral("zebra_crossing"), Qt::CaseInsensitive);
  Measure("one-letter absent text, any case", sides, QStringLiteral("Q"), Qt::CaseInsensitive);
  Measure("absent text starting with a common letter", sides, QStringLiteral("e!"), Qt::CaseInsensitive);
  Measure("text of the last row only, any case", sides, QStringLiteral("last line"), Qt::CaseInsensitive);
  return 0;
}
