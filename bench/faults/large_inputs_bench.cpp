// The largest inputs of the fault tests, measured: a pair of 1,000,000-line files and a single
// line of 1,000,000 characters through the headless command (time and peak memory of the child)
// and through the window offscreen (comparison, painting, scrolling to the end), and two folder
// trees of 100,000 files each with a link cycle and names that are not UTF-8. Prints the figures.
//
//   QT_QPA_PLATFORM=offscreen bench_large_inputs [lines] [files]

#include "app/heaptuning.h"
#include "app/mainwindow/tfrmmain.h"
#include "faults/faultsupport.h"
#include "folders/folderlisting.h"
#include "support/recordingui.h"
#include "view/diffgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns the milliseconds since the timer's last start or restart, then restarts it. Consecutive
// calls therefore time consecutive steps: in Window, compare, paint, end and middle each cover
// only their own stage.
double Ms(QElapsedTimer& timer) {
  const double ms = timer.nsecsElapsed() / 1e6;
  timer.restart();
  return ms;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

// Lines of a log-like text; the right side has every 1,000th line changed and every 1,777th gone.
void WriteLinePair(const QString& left, const QString& right, int lines) {
  QByteArray l, r;
  l.reserve(qsizetype(lines) * 32);
  r.reserve(qsizetype(lines) * 32);
  for (int i = 0; i < lines; ++i) {
    const QByteArray line = "line " + QByteArray::number(i) + " some text here " + QByteArray::number(i * 7 % 1000) + '\n';
    l += line;
    // The change test comes first, so an index that is a multiple of both 1,000 and 1,777 (such as
    // 0) gets a changed line rather than a dropped one.
    if (i % 1000 == 0) r += "changed " + line;
    else if (i % 1777 != 0) r += line;
  }
  WriteFile(left, l);
  WriteFile(right, r);
}

QByteArray LongLine(int characters) {
  QByteArray line;
  while (line.size() < characters) line += "word" + QByteArray::number(line.size() % 977) + ' ';
  return line.left(characters);
}

void Headless(const char* what, const QString& left, const QString& right) {
  // Total input in KiB. It is printed divided by 1024 as MB and divides the peak for the ratio,
  // with a floor of 1 so tiny inputs never divide by zero.
  const qint64 inputKb = (QFileInfo(left).size() + QFileInfo(right).size()) / 1024;
  // Runs --compare with tsv output in a child process; the run supplies the exit code, elapsed
  // time and peak resident memory in KiB.
  const faults::TChildRun run = faults::RunChild({QStringLiteral("--compare"), left, right, QStringLiteral("--format"),
                                                  QStringLiteral("tsv")},
                                                 faults::TChildOptions{});
  std::printf("headless, %s (%lld MB of input): exit %d, %.2f s, peak %lld MB (%.1f times the input)\n", what,
              inputKb / 1024, run.ExitCode, run.ElapsedMs / 1000.0, run.PeakRssKb / 1024,
              double(run.PeakRssKb) / double(std::max<qint64>(inputKb, 1)));
}

void Window(const char* what, TfrmMain& window, const QString& left, const QString& right) {
  QElapsedTimer timer;
  timer.start();
  // The compare figure covers setting the paths as well as the Compare click.
  window.SetPaths(left, right);
  window.RunCommand([&window] { window.btnCompareClick(); });
  const double compare = Ms(timer);
  // repaint() paints at once rather than scheduling, so the elapsed time is the painting itself.
  window.Grid()->viewport()->repaint();
  const double paint = Ms(timer);
  // Centers on the last row, then pins the scroll bar to its maximum, so the repaint shows the end
  // of the grid; the figure includes both scrolls.
  window.CenterOnRow(window.Grid()->RowCount() - 1);
  QScrollBar* bar = window.Grid()->verticalScrollBar();
  bar->setValue(bar->maximum());
  window.Grid()->viewport()->repaint();
  const double end = Ms(timer);
  // Half the maximum is a jump from the end to rows not yet painted.
  bar->setValue(bar->maximum() / 2);
  window.Grid()->viewport()->repaint();
  const double middle = Ms(timer);
  std::printf("window, %s: %lld rows; Compare click to filled grid %.0f ms; first paint %.1f ms; scroll to the end "
              "and repaint %.1f ms; scroll to the middle and repaint %.1f ms; last row height %d px\n",
              what, qlonglong(window.Workspace().DiffItems().size()), compare, paint, end, middle,
              window.Grid()->RowHeight(window.Grid()->RowCount() - 1));
}

// Nested trees of `files` files each, a link back to the root and a few names that are not UTF-8.
void WriteTrees(const QString& left, const QString& right, int files) {
  for (int i = 0; i < files; ++i) {
    // Spreads files over 50 top folders of 20 subfolders each; i = 1234 gives /d34/s4/f1234.txt.
    const QString relative = QStringLiteral("/d%1/s%2/f%3.txt").arg(i % 50).arg(i / 50 % 20).arg(i);
    // Folders are made only for i < 1000, because those indices already produce each of the 1,000
    // folder pairs once; later files land in existing folders.
    if (i < 1000) {
      QDir().mkpath(QFileInfo(left + relative).absolutePath());
      QDir().mkpath(QFileInfo(right + relative).absolutePath());
    }
    WriteFile(left + relative, "x");
    // Every 97th right-hand file holds "xy", so its size differs from the left's "x".
    WriteFile(right + relative, i % 97 == 0 ? "xy" : "x");
  }
  // A symbolic link in d1/s1 pointing back at the left root gives the listing a cycle.
  QFile::link(left, left + QStringLiteral("/d1/s1/cycle"));
  for (const QString& root : {left, right})
    for (const char* name : {"/caf\xE9.txt", "/\xFF\xFE.bin"}) {
      // Raw POSIX open, because these byte names are not UTF-8 and cannot pass through QString;
      // only the root is encoded.
      const int fd = ::open((QFile::encodeName(root) + name).constData(), O_CREAT | O_WRONLY, 0644);
      ::close(fd);
    }
}

void Folders(TfrmMain& window, const QString& left, const QString& right, int files) {
  QElapsedTimer timer;
  timer.start();
  WriteTrees(left, right, files);
  const double written = Ms(timer);
  const TFolderComparison result = CompareFolderTrees(left, right);
  const double listed = Ms(timer);
  window.SetPaths(left, right);
  window.RunCommand([&window] { window.btnCompareClick(); });
  const double shown = Ms(timer);
  // files + 2 counts the two extra byte-named files per side.
  std::printf("folders, two trees of %d files (written in %.0f ms): %lld rows listed and paired in %.0f ms; through "
              "the window until the grid is shown %.0f ms\n",
              files + 2, written, qlonglong(result.Items.size()), listed, shown);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareHeap();  // as the program does
  // Defaults to offscreen so the benchmark runs without a display; a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir folder;
  // Points APPDATA into the temporary folder so the window's settings stay there.
  qputenv("APPDATA", folder.filePath(QStringLiteral("appdata")).toLocal8Bit());
  QApplication app(argc, argv);
  // Optional line and file counts; a non-numeric argument gives 0.
  const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
  const int files = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

  const QString left = folder.filePath(QStringLiteral("left.txt"));
  const QString right = folder.filePath(QStringLiteral("right.txt"));
  const QString longLeft = folder.filePath(QStringLiteral("long-left.txt"));
  const QString longRight = folder.filePath(QStringLiteral("long-right.txt"));
  WriteLinePair(left, right, lines);
  QByteArray line = LongLine(1000000);
  WriteFile(longLeft, line + '\n');
  // One character changed halfway, so the long lines differ at a single place.
  line[500000] = '#';
  WriteFile(longRight, line + '\n');

  Headless("1,000,000-line pair", left, right);
  Headless("one line of 1,000,000 characters", longLeft, longRight);

  TRecordingUserInterface ui;
  TfrmMain window(ui);
  window.resize(1280, 800);
  window.show();
  // Lets show and resize take effect before anything is timed.
  QApplication::processEvents();
  Window("1,000,000-line pair", window, left, right);
  Window("one line of 1,000,000 characters", window, longLeft, longRight);
  Folders(window, folder.filePath(QStringLiteral("left")), folder.filePath(QStringLiteral("right")), files);
  faults::RemoveTree(folder.path());
  return 0;
}
