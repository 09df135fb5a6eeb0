// Scrolling a 1,000,000-line C file with and without syntax colours: the grid at the window's
// first-start size, both sides the same file (every row equal), moved a screen at a time through
// the file and painted. With colours, each screen is timed the first time it is shown (its lines
// are coloured then) and again (its lines' tokens are kept); without, as the grid paints plain
// text. Prints the time per screen and what the colours add.
//
//   view_syntaxscroll_bench [screens]

#include "view/diffgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

namespace {

constexpr int LineCount = 1'000'000;

// A C file of functions: comments, preprocessor lines, keywords, types, strings and numbers.
QByteArray CFile() {
  const char* const body[] = {
      "/* Adds the parts of a record. */",
      "#include <stdio.h>",
      "static int total_%d(const struct record *r, int count) {",
      "  int sum = 0; // running total",
      "  for (int i = 0; i < count; ++i) {",
      "    if (r[i].flags & 0x%d) sum += r[i].value * 17;",
      "    else printf(\"skipped %%d of %d\\n\", i);",
      "  }",
      "  return sum;",
      "}",
  };
  QByteArray text;
  text.reserve(LineCount * 40);
  for (int line = 0; line < LineCount; ++line) {
    text += QByteArray(body[line % std::size(body)]).replace("%d", QByteArray::number(line / 10)).replace("%%", "%");
    text += '\n';
  }
  return text;
}

double Milliseconds(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

// The mean time to show and paint each of `screens` screens spread evenly through the file.
double ScrollThrough(TDiffGrid& grid, QImage& screen, int screens) {
  const int step = (grid.RowCount() - grid.VisibleRowCount()) / screens;
  QElapsedTimer clock;
  clock.start();
  for (int k = 0; k < screens; ++k) {
    grid.SetTopRow(1 + k * step);
    grid.render(&screen);
  }
  return Milliseconds(clock) / screens;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int screens = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

  const TLineStore lines(CFile());
  TDiffItems items;
  items.reserve(lines.size());
  for (qint32 line = 0; line < lines.size(); ++line) {
    TDiffItem item;
    item.LeftIndex = item.RightIndex = line;
    item.Kind = dkEqual;
    items.append(item);
  }
  TDiffGrid grid;
  grid.resize(1138, 540);
  grid.SetColWidth(0, 120);
  grid.SetColWidth(1, 500);
  grid.SetColWidth(2, 500);
  grid.show();
  QImage screen(grid.size(), QImage::Format_RGB32);
  QElapsedTimer clock;
  clock.start();
  grid.FillTextRows(items, lines, lines, false);
  const double fill = Milliseconds(clock);

  grid.Model().SetSyntaxShown(false);
  const double plain = ScrollThrough(grid, screen, screens);
  for (TSide side : AllSides()) grid.Model().SetSyntaxLanguage(side, QStringLiteral("c.lang"));
  grid.Model().SetSyntaxShown(true);
  const double first = ScrollThrough(grid, screen, screens);
  const double again = ScrollThrough(grid, screen, screens);
  std::printf("%d lines, fill %.1f ms, %d rows a screen, %d screens through the file\n", int(lines.size()), fill,
              grid.VisibleRowCount(), screens);
  std::printf("per screen: plain %.2f ms, coloured first time %.2f ms (x%.2f), coloured again %.2f ms (x%.2f); "
              "lines kept per side %lld\n",
              plain, first, first / plain, again, again / plain, qlonglong(grid.Model().SyntaxKeptLines(sdLeft)));
  return 0;
}
