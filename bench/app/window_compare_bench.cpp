// Times the main window, offscreen, on a comparison of ~150,000 source lines against a copy with
// 0.5% of its lines changed, inserted or deleted, on the diff benchmark's pair (f) at the number of
// lines given (one in 1,000 lines changed, inserted or deleted; 1,000,000 lines is (f) itself), or
// on two files given: from the Compare click to the grid filled with every row height, then the jump to
// the last row and its repaint; then a block copy, an undo and a committed edit, each from the
// click to the new rows shown. Prints the figures, and the whole process's memory at each step:
// its peak during the step, what it holds after it, and the peak's ratio to the two files' size.
//
//   QT_QPA_PLATFORM=offscreen bench_window_compare [LINES... | LEFT RIGHT]
//   QT_QPA_PLATFORM=offscreen bench_window_compare --long-line [CHARACTERS...]
//
// The second form times only changed long lines (by default one of 200,000 characters and one of
// 50 MB); the first ends with them too.
//
// Several line counts are run one after the other, each in a process of its own (so that each
// peak is its pair's own), and summed up in a table; for instance `bench_window_compare 1000000
// 10000000` for the two pairs of a million and ten million lines.

#include "app/heaptuning.h"
#include "app/mainwindow/tfrmmain.h"
#include "support/recordingui.h"
#include "view/diffgrid.h"
#include "workloads.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

QByteArray SourceLine(QRandomGenerator& random, int number) {
  static const char* const words[] = {"int", "value", "return", "if", "(", ")", "{", "}", "count", "index",
                                      "buffer", "const", "auto", "std::string", "=", "+", ";", "for", "while"};
  QByteArray line(int(random.bounded(5)) * 2, ' ');
  const int length = 2 + int(random.bounded(12));
  for (int i = 0; i < length; ++i) line += QByteArray(words[random.bounded(19)]) + ' ';
  return line + "// " + QByteArray::number(number);
}

void WritePair(const QString& left, const QString& right, int lines) {
  QRandomGenerator random(150);
  QFile l(left), r(right);
  l.open(QIODevice::WriteOnly);
  r.open(QIODevice::WriteOnly);
  QByteArray leftChunk, rightChunk;
  const auto flush = [&](bool last) {
    if (leftChunk.size() < (1 << 20) && !last) return;
    l.write(leftChunk);
    r.write(rightChunk);
    leftChunk.resize(0);
    rightChunk.resize(0);
  };
  for (int i = 0; i < lines; ++i) {
    const QByteArray line = SourceLine(random, i) + '\n';
    leftChunk += line;
    const quint32 dice = random.bounded(1000);
    if (dice < 2) rightChunk += "changed " + line;        // changed
    else if (dice < 3) rightChunk += line + "inserted\n";  // inserted
    else if (dice >= 5) rightChunk += line;               // else deleted
    flush(false);
  }
  flush(true);
}

// ---- The whole process's memory, as the kernel counts it (resident pages).

double StatusMb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

double ResidentMb() { return StatusMb("VmRSS"); }
double PeakMb() { return StatusMb("VmHWM"); }

// The highest peak before the last reset.
double gEarlierPeakMb = 0;

// The peak of the whole run so far.
double RunPeakMb() { return std::max(gEarlierPeakMb, PeakMb()); }

// From now on the peak counts from what the process holds now.
void ResetPeak() {
  gEarlierPeakMb = RunPeakMb();
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// What the heap hands out now: the blocks in use, without what it keeps free for later.
double HeapInUseMb() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// The process's processor time (all threads), in ms: the wall times below grow on a busy machine.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The memory of one step: its peak and what it leaves, with the peak's ratio to the files.
struct TStepMemory {
  double FilesMb;
  void Print(const char* step) const {
    const double peak = PeakMb();
    std::printf("  memory, %s: peak %.0f MB (%.2fx the files), then %.0f MB (heap blocks in use %.0f MB)\n", step,
                peak, peak / FilesMb, ResidentMb(), HeapInUseMb());
    std::fflush(stdout);
  }
};

double Ms(QElapsedTimer& timer) {
  const double ms = timer.nsecsElapsed() / 1e6;
  timer.restart();
  return ms;
}

// Runs a change of the sides and returns the time until its rows are shown.
double TimeChange(TfrmMain& window, const std::function<void()>& change) {
  QElapsedTimer timer;
  timer.start();
  change();
  while (window.RecomputationInProgress()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  window.Grid()->viewport()->repaint();
  return timer.nsecsElapsed() / 1e6;
}

// A block copy, an undo and a committed edit on the comparison shown, three times each.
void TimeChanges(TfrmMain& window, const TStepMemory& memory) {
  for (int round = 1; round <= 3; ++round) {
    ResetPeak();
    window.btnFirstDiffClick();
    const double copy = TimeChange(window, [&] { window.btnLeftToRightClick(); });
    const double undo = TimeChange(window, [&] { window.ActionUndoExecute(); });
    window.btnFirstDiffClick();
    const int row = window.Grid()->Row();
    // The side of the first difference that has a line there.
    const int col = window.Workspace().DiffItems().value(row - 1).LeftIndex >= 0 ? 1 : 2;
    const double edit = TimeChange(window, [&] {
      window.BeginCellEdit(col, row);
      window.CellEditor()->setPlainText(QStringLiteral("an edited line %1").arg(round));
      window.EndCellEdit(true);
    });
    std::printf("changes %d: block copy %.0f ms; undo %.0f ms; committed edit %.0f ms\n", round, copy, undo, edit);
    memory.Print("block copy, undo and edit, with their recomputations");
  }
}

// Compares the two files in the window and prints the figures.
void RunWindow(TfrmMain& window, const QString& left, const QString& right,
               int runs) {
  const TStepMemory memory{(QFileInfo(left).size() + QFileInfo(right).size()) / 1048576.0};
  const double floorMb = ResidentMb();
  std::printf("files: %.0f MB + %.0f MB; memory before the comparison %.0f MB\n", QFileInfo(left).size() / 1048576.0,
              QFileInfo(right).size() / 1048576.0, floorMb);
  window.SetPaths(left, right);
  QElapsedTimer timer;
  for (int run = 1; run <= runs; ++run) {
    ResetPeak();
    const double cpu = CpuMs();
    timer.start();
    window.btnCompareClick();
    // A large pair is read in the background: the figure counts until its rows are shown.
    while (window.OpeningInProgress()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double compare = Ms(timer);
    const double compareCpu = CpuMs() - cpu;
    memory.Print("Compare click (load, alignment, grid fill, row heights)");
    ResetPeak();
    QApplication::processEvents();
    window.Grid()->viewport()->repaint();
    const double firstPaint = Ms(timer);
    window.CenterOnRow(window.Grid()->RowCount() - 1);
    window.Grid()->viewport()->repaint();
    const double lastRow = Ms(timer);
    window.Grid()->verticalScrollBar()->setValue(window.Grid()->verticalScrollBar()->maximum() / 2);
    window.Grid()->viewport()->repaint();
    const double middle = Ms(timer);
    timer.start();
    window.UpdateAllRowHeights();
    const double heights = Ms(timer);
    std::printf("run %d: %d rows; Compare click to filled grid %.0f ms (processor time %.0f ms; all row heights "
                "alone %.0f ms); first paint %.1f ms; jump to the last row and repaint %.1f ms; scroll to the "
                "middle and repaint %.1f ms\n",
                run, int(window.Workspace().DiffItems().size()), compare, compareCpu, heights, firstPaint, lastRow,
                middle);
    memory.Print("paints and row heights again");
  }
  TimeChanges(window, memory);
  std::printf("peak of the whole run: %.0f MB for %.1f MB of files (%.2fx; %.2fx above the %.0f MB before the "
              "comparison)\n",
              RunPeakMb(), memory.FilesMb, RunPeakMb() / memory.FilesMb, (RunPeakMb() - floorMb) / memory.FilesMb,
              floorMb);
}

// A changed line of `length` characters between two short lines on each side, differing in one
// character in the middle: the Compare click to the filled grid, the first paint, a scroll into
// the middle of the row and a jump to its end (each repainted), an edit of a short line, and the
// peak memory of it all against the two files.
void RunLongLine(TfrmMain& window, TRecordingUserInterface& ui, const QTemporaryDir& folder, qsizetype length) {
  QByteArray longLine;
  longLine.reserve(length + 200);
  QRandomGenerator random(7);
  while (longLine.size() < length) longLine += SourceLine(random, int(longLine.size())) + ' ';
  longLine.truncate(length);
  QByteArray changed = longLine;
  changed[length / 2] = changed[length / 2] == '#' ? '@' : '#';
  const QString longLeft = folder.filePath(QStringLiteral("long-left.txt"));
  const QString longRight = folder.filePath(QStringLiteral("long-right.txt"));
  const auto write = [](const QString& path, const QByteArray& line) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("int first = 1;\n");
    file.write(line);
    file.write("\nint last = 2;\n");
  };
  write(longLeft, longLine);
  write(longRight, changed);
  longLine = changed = QByteArray();
  window.SetPaths(longLeft, longRight);
  const TStepMemory memory{2 * (length + 32) / 1048576.0};
  // Edits made before are unsaved: the comparison may ask first.
  ui.SaveChoices.enqueue(scDiscard);
  malloc_trim(0);
  const double floorMb = ResidentMb();
  ResetPeak();
  QElapsedTimer timer;
  timer.start();
  window.btnCompareClick();
  const double compare = Ms(timer);
  QApplication::processEvents();
  window.Grid()->viewport()->repaint();
  const double paint = Ms(timer);
  TDiffGrid& grid = *window.Grid();
  const int row = 2;
  const int rowTop = grid.rowViewportPosition(row - 1) + grid.verticalScrollBar()->value();
  grid.verticalScrollBar()->setValue(rowTop + grid.RowHeight(row) / 2);
  grid.viewport()->repaint();
  const double middle = Ms(timer);
  grid.verticalScrollBar()->setValue(rowTop + grid.RowHeight(row) - grid.viewport()->height() / 2);
  grid.viewport()->repaint();
  const double end = Ms(timer);
  ui.SaveChoices.clear();
  const double edit = TimeChange(window, [&] {
    window.BeginCellEdit(1, 1);
    window.CellEditor()->setPlainText(QStringLiteral("int first = 3;"));
    window.EndCellEdit(true);
  });
  std::printf("one changed line of %lld characters: Compare click to filled grid %.0f ms; first paint %.1f ms; "
              "scroll into the middle of the row and repaint %.1f ms; jump to the row's end and repaint %.1f ms; "
              "edit of a short line %.0f ms (row height %d px)\n",
              qint64(length), compare, paint, middle, end, edit, grid.RowHeight(row));
  std::printf("  memory of the long line: peak %.0f MB (%.2fx the files; %.2fx above the %.0f MB before it)\n",
              PeakMb(), PeakMb() / memory.FilesMb, (PeakMb() - floorMb) / memory.FilesMb, floorMb);
  std::fflush(stdout);
}

// The figures of one pair's run, read from its output.
struct TPairSummary {
  QString Files, Peak, AboveFloor, Compare;
  QList<double> Copy, Undo, Edit;

  void Read(const QString& line) {
    static const QRegularExpression peak(
        QStringLiteral("^peak of the whole run: (\\d+) MB for ([\\d.]+) MB of files \\([\\d.]+x; ([\\d.]+)x above"));
    static const QRegularExpression compare(QStringLiteral("Compare click to filled grid (\\d+) ms"));
    static const QRegularExpression changes(
        QStringLiteral("block copy (\\d+) ms; undo (\\d+) ms; committed edit (\\d+) ms"));
    if (const auto m = peak.match(line); m.hasMatch()) Peak = m.captured(1), Files = m.captured(2), AboveFloor = m.captured(3);
    if (const auto m = compare.match(line); m.hasMatch() && Compare.isEmpty()) Compare = m.captured(1);
    if (const auto m = changes.match(line); m.hasMatch()) {
      Copy << m.captured(1).toDouble();
      Undo << m.captured(2).toDouble();
      Edit << m.captured(3).toDouble();
    }
  }
  static QString Range(const QList<double>& values) {
    if (values.isEmpty()) return QStringLiteral("?");
    return QStringLiteral("%1-%2").arg(*std::min_element(values.begin(), values.end()))
        .arg(*std::max_element(values.begin(), values.end()));
  }
  QString Row(const QString& lines) const {
    const double ratio = Files.toDouble() > 0 ? Peak.toDouble() / Files.toDouble() : 0;
    return QStringLiteral("%1 | %2 MB | %3 MB | %4x (%5x above the floor) | %6 ms | %7 / %8 / %9 ms")
        .arg(lines, Files, Peak, QString::number(ratio, 'f', 2), AboveFloor, Compare, Range(Copy), Range(Undo),
             Range(Edit));
  }
};

// Runs the benchmark for each line count in a process of its own and sums up the peaks.
int RunEach(const QStringList& counts, const char* program) {
  QStringList table;
  for (const QString& count : counts) {
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QString::fromLocal8Bit(program), {count});
    run.waitForStarted();
    TPairSummary summary;
    std::printf("---- %s lines\n", qPrintable(count));
    std::fflush(stdout);
    for (;;) {
      while (run.canReadLine()) {
        const QString line = QString::fromLocal8Bit(run.readLine());
        std::fputs(qPrintable(line), stdout);
        std::fflush(stdout);
        summary.Read(line);
      }
      if (run.state() == QProcess::NotRunning) break;
      run.waitForReadyRead(1000);
    }
    table << summary.Row(count);
  }
  std::printf("\nlines | files | whole-process peak | peak / files | first comparison | block copy / undo / edit\n");
  for (const QString& row : table) std::printf("%s\n", qPrintable(row));
  return 0;
}

// Only the changed long lines: of the lengths given, or of 200,000 characters and of 50 MB.
int RunLongLines(int argc, char** argv) {
  QTemporaryDir folder;
  qputenv("APPDATA", folder.path().toLocal8Bit());
  QApplication app(argc, argv);
  QList<qsizetype> lengths;
  for (int i = 2; i < argc; ++i) lengths << QByteArray(argv[i]).toLongLong();
  if (lengths.isEmpty()) lengths = {200'000, 50'000'000};
  TRecordingUserInterface ui;
  TfrmMain window(ui);
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  for (const qsizetype length : lengths) RunLongLine(window, ui, folder, length);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareHeap();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && std::strcmp(argv[1], "--long-line") == 0) return RunLongLines(argc, argv);
  QStringList counts;
  for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]);
  bool allCounts = counts.size() > 1;
  for (const QString& count : counts) allCounts = allCounts && count.toInt() > 0;
  if (allCounts) {
    QCoreApplication app(argc, argv);
    return RunEach(counts, argv[0]);
  }

  QTemporaryDir folder;
  qputenv("APPDATA", folder.path().toLocal8Bit());
  QApplication app(argc, argv);
  const bool givenFiles = argc > 2;
  const QString left = givenFiles ? QString::fromLocal8Bit(argv[1]) : folder.filePath(QStringLiteral("left.cpp"));
  const QString right = givenFiles ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("right.cpp"));
  const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 150000;
  if (argc == 1) WritePair(left, right, lines);
  else if (!givenFiles && !workloads::WriteMillionLinesLike(left, right, lines)) return 2;

  TRecordingUserInterface ui;
  TfrmMain window(ui);
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  // A pair of millions of lines is compared once: a run takes seconds.
  RunWindow(window, left, right, givenFiles || lines < 2000000 ? 3 : 1);
  RunLongLine(window, ui, folder, 200'000);
  RunLongLine(window, ui, folder, 50'000'000);
  return 0;
}
