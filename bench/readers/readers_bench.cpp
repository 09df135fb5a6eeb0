// Figures for the built-in readers: a 36-page PDF manual, a 100-page Word document and the same
// text as OpenDocument and EPUB, and a workbook of 20,000 rows. Prints the best of several runs,
// and pdftotext's time for the PDF where Poppler's tool is installed; never fails on timings.

#include "readers/documentreader.h"
#include "support/documentfixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace documentfixtures;

// Sentence steps through these 24 words 13 apart; as 13 and 24 share no factor, 24 steps in a row
// give 24 different words.
const char* const kWords[] = {"manual", "device", "settings", "press", "button", "select", "screen", "option",
                              "value", "network", "connect", "power", "cable", "display", "menu", "the",
                              "and", "to", "of", "a", "with", "for", "is", "when"};

// The same arguments always give the same sentence, so every run makes the same files. E.g.
// Sentence(0, 3): indices 0, 13 and 26 % 24 = 2 give "Manual display settings.", with a capital
// first letter and a closing full stop.
QString Sentence(int seed, int words) {
  QStringList sentence;
  for (int i = 0; i < words; ++i) sentence.append(QString::fromLatin1(kWords[(seed * 7 + i * 13) % std::size(kWords)]));
  sentence[0][0] = sentence[0][0].toUpper();
  return sentence.join(u' ') + u'.';
}

// About a page each: a heading, paragraphs, a list and a table.
QString ManualMarkdown(int pages) {
  QString markdown;
  for (int page = 0; page < pages; ++page) {
    markdown += QStringLiteral("# Chapter %1\n\n").arg(page + 1);
    // Five paragraphs of 40 + 30 words, seeded by page so that pages differ.
    for (int p = 0; p < 5; ++p) markdown += Sentence(page * 10 + p, 40) + u' ' + Sentence(page + p, 30) + QStringLiteral("\n\n");
    for (int i = 0; i < 3; ++i) markdown += QStringLiteral("- ") + Sentence(page + i, 8) + u'\n';
    markdown += QStringLiteral("\n| Setting | Value | Note |\n|---|---|---|\n");
    // The second cell is the page index times the row, e.g. "| option 2 | 6 | ..." on page index
    // 3.
    for (int r = 0; r < 4; ++r) markdown += QStringLiteral("| option %1 | %2 | %3 |\n").arg(r).arg(page * r).arg(Sentence(r, 4));
    markdown += u'\n';
  }
  return markdown;
}

// Pages of 50 lines of text.
QList<QStringList> ManualPages(int pages) {
  QList<QStringList> all;
  for (int page = 0; page < pages; ++page) {
    QStringList lines{QStringLiteral("Chapter %1").arg(page + 1)};
    // Seeded page*50 + line, so no two sentence lines in the whole document share a seed.
    for (int line = 0; line < 50; ++line) lines.append(Sentence(page * 50 + line, 12));
    all.append(lines);
  }
  return all;
}

// Returns the fastest of `runs` runs in milliseconds; any first run beats the starting 1e300.
double BestMilliseconds(int runs, const auto& work) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    work();
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

void Measure(const char* label, const QString& path) {
  // The PDF and pandoc files exist only when their tool was found.
  if (!QFileInfo::exists(path)) {
    std::printf("%-34s skipped (the tool that makes it is not installed)\n", label);
    return;
  }
  qsizetype lines = 0;
  // The newline count is taken inside the timed work, and the one printed is from the last run.
  const double ms = BestMilliseconds(5, [&] { lines = ReadDocumentText(path).count(u'\n'); });
  std::printf("%-34s %8.1f KB  %7lld lines  %8.1f ms\n", label, QFileInfo(path).size() / 1024.0, qlonglong(lines), ms);
}

void MeasurePdftotext(const QString& pdf) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty() || !QFileInfo::exists(pdf)) return;
  // execute blocks until the tool exits, so each time includes starting the process; the text goes
  // to /dev/null.
  const double ms = BestMilliseconds(5, [&] { QProcess::execute(tool, {pdf, QStringLiteral("/dev/null")}); });
  std::printf("%-34s %8s     %7s         %8.1f ms (a process of its own)\n", "  pdftotext on the same PDF", "", "", ms);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("manual-36.pdf"));
  if (HaveGhostscript()) PostScriptToPdf(PostScriptPages(ManualPages(36)), pdf);
  const QString markdown = ManualMarkdown(100);
  QStringList made;
  // Each path is added even when pandoc is missing, so made[0] to made[2] always exist; Measure
  // skips the absent files.
  for (const char* extension : {"docx", "odt", "epub"}) {
    const QString path = dir.filePath(QStringLiteral("manual-100.") + QLatin1String(extension));
    if (HavePandoc()) Pandoc(markdown, path);
    made.append(path);
  }
  QList<QStringList> rows;
  // E.g. row 2 is "row 2", "6" and a five-word sentence; both workbooks are written here with no
  // outside tool, so they are always measured.
  for (int r = 0; r < 20000; ++r) rows.append({QStringLiteral("row %1").arg(r), QString::number(r * 3), Sentence(r, 5)});
  const QString xlsx = dir.filePath(QStringLiteral("rows-20000.xlsx"));
  const QString ods = dir.filePath(QStringLiteral("rows-20000.ods"));
  WriteZip(xlsx, SpreadsheetParts({{QStringLiteral("Data"), rows}}));
  WriteZip(ods, OpenSpreadsheetParts({{QStringLiteral("Data"), rows}}), true);

  std::printf("Built-in readers, best of 5 runs:\n");
  Measure("PDF, 36 pages (Ghostscript)", pdf);
  MeasurePdftotext(pdf);
  Measure("Word .docx, ~100 pages (pandoc)", made[0]);
  Measure("OpenDocument .odt, same text", made[1]);
  Measure("EPUB, same text", made[2]);
  Measure("Excel .xlsx, 20,000 rows", xlsx);
  Measure("OpenDocument .ods, 20,000 rows", ods);
  // Returns 0 whatever the timings or skips.
  return 0;
}
