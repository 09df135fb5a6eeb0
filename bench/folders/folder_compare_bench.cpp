// Times the folder comparison on two nested trees of 20,000 files each (a few hundred of them
// differing or one-sided): the listing and pairing alone, and through the window offscreen until
// the grid is shown. Then the content check (same-size files compared byte by byte) on two trees
// of 15,000 files of text of ordinary source-file sizes, all pairs of equal size and every 50th
// differing in one byte: once with the files' bytes dropped from the page cache beforehand
// (cold-ish: the folders and the files' metadata stay cached), once warm, beside the listing
// without the check. Then a tree of folders that each hold two links to the next, 25 levels deep.
// Then the folder tree on two trees of 100,000 files each, warm: listed, compared (by size and by
// contents), built as a tree and shown in a tree view; expanding a folder, expanding all of them,
// and switching to differences only, through the view until painted; and the same for one folder
// of 100,000 files; and the window's tree from the comparison until painted. GNU diff -rq runs beside
// the comparison by contents and by sizes and times on the content check's trees and on the folder
// tree, in wall and processor time. Prints the figures.
//
//   QT_QPA_PLATFORM=offscreen bench_folder_compare [files] [content-check files] [tree files]

#include "app/mainwindow/tfrmmain.h"
#include "folderview/folderview.h"
#include "folders/folderlisting.h"
#include "folders/foldertree.h"
#include "support/recordingui.h"
#include "view/diffgrid.h"
#include "view/foldertreemodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <cmath>
#include <cstdio>
#include <random>

#include <QDirIterator>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void WriteFile(const QString& path, int size) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray(size, 'x'));
}

// 20 top folders of 10 subfolders of files; every 97th file differs in size, every 211th is on
// the left only and every 223rd on the right only.
void WriteTrees(const QString& left, const QString& right, int files) {
  for (int i = 0; i < files; ++i) {
    const QString relative = QStringLiteral("/dir%1/sub%2/file%3.txt").arg(i % 20).arg(i / 20 % 10).arg(i);
    QDir().mkpath(QFileInfo(left + relative).absolutePath());
    QDir().mkpath(QFileInfo(right + relative).absolutePath());
    if (i % 223 != 0) WriteFile(left + relative, 10);
    if (i % 211 != 0) WriteFile(right + relative, i % 97 == 0 ? 11 : 10);
  }
}

double Ms(QElapsedTimer& timer) {
  const double ms = timer.nsecsElapsed() / 1e6;
  timer.restart();
  return ms;
}

// File sizes spread evenly on a log scale from 64 bytes to 64 KiB (about 9 KiB on average), as in
// a source tree; the text is a slice of one pseudo-random pool of words and lines.
qint64 WriteSameSizeTrees(const QString& left, const QString& right, int files) {
  std::mt19937 random(15);
  std::uniform_real_distribution<double> logSize(std::log(64.0), std::log(65536.0));
  QByteArray pool;
  const char* const words[] = {"int ", "return ", "value", "; ", "(", ") ", "{\n", "}\n", "  ", "name", "\n", "// "};
  while (pool.size() < 2 * 65536) pool += words[random() % std::size(words)];
  qint64 bytes = 0;
  for (int i = 0; i < files; ++i) {
    const QString relative = QStringLiteral("/src%1/module%2/file%3.cpp").arg(i % 15).arg(i / 15 % 40).arg(i);
    QDir().mkpath(QFileInfo(left + relative).absolutePath());
    QDir().mkpath(QFileInfo(right + relative).absolutePath());
    const int size = int(std::exp(logSize(random)));
    QByteArray content = pool.mid(qsizetype(random() % 65536), size);
    QFile leftFile(left + relative);
    leftFile.open(QIODevice::WriteOnly);
    leftFile.write(content);
    if (i % 50 == 0) content[qsizetype(random() % size)] ^= 1;
    QFile rightFile(right + relative);
    rightFile.open(QIODevice::WriteOnly);
    rightFile.write(content);
    bytes += 2 * size;
  }
  return bytes;
}

// Drops the files' bytes from the page cache (written back first, since dirty pages stay).
void DropCachedBytes(const QStringList& roots) {
  ::sync();
  for (const QString& root : roots) {
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const int fd = ::open(QFile::encodeName(it.next()).constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
}

qsizetype DifferentRows(const TFolderComparison& result) {
  return std::count_if(result.Items.cbegin(), result.Items.cend(),
                       [](const TDiffItem& item) { return item.Kind == dkDifferent; });
}

// Processor time (user and system) used so far by this process's threads, or by its finished
// children, in milliseconds.
double CpuMs(int who) {
  rusage usage {};
  ::getrusage(who, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The machine's load average over the last minute, as the kernel reports it.
double LoadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// GNU diff -rq and the comparison by contents and by sizes and times, side by side in each round
// (the machine may be shared: only figures of one round compare), in wall and processor time.
void BenchAgainstDiff(const QString& left, const QString& right, const char* what) {
  std::printf("  against GNU diff -rq on %s, warm; load average %.1f:\n", what, LoadAverage());
  CompareFolderTrees(left, right, true);  // warms the caches
  std::vector<double> ratios[2];
  for (int round = 1; round <= 3; ++round) {
    QElapsedTimer timer;
    QProcess diff;
    double cpu = CpuMs(RUSAGE_CHILDREN);
    timer.start();
    diff.start(QStringLiteral("diff"), {QStringLiteral("-rq"), left, right});
    diff.waitForFinished(-1);
    const double diffMs = Ms(timer);
    const double diffCpu = CpuMs(RUSAGE_CHILDREN) - cpu;
    std::printf("    round %d: diff -rq %.0f ms (cpu %.0f ms, exit %d)", round, diffMs, diffCpu, diff.exitCode());
    for (const bool contents : {true, false}) {
      cpu = CpuMs(RUSAGE_SELF);
      timer.start();
      const TFolderComparison result = CompareFolderTrees(left, right, contents);
      const double ms = Ms(timer);
      const double used = CpuMs(RUSAGE_SELF) - cpu;
      ratios[contents ? 0 : 1].push_back(ms / diffMs);
      std::printf("; %s %.0f ms (cpu %.0f ms, %lld pairs read): %.2f of diff's time, cpu %.2f",
                  contents ? "by contents" : "by sizes and times", ms, used, qlonglong(result.PairsRead),
                  ms / diffMs, used / diffCpu);
    }
    std::printf("\n");
  }
  for (std::vector<double>& r : ratios) std::sort(r.begin(), r.end());
  std::printf("    median: by contents %.2f of diff's time, by sizes and times %.2f; load average now %.1f\n",
              ratios[0][1], ratios[1][1], LoadAverage());
}

void BenchContentCheck(const QString& folder, int files) {
  const QString left = folder + QStringLiteral("/same-size-left");
  const QString right = folder + QStringLiteral("/same-size-right");
  const qint64 bytes = WriteSameSizeTrees(left, right, files);
  std::printf("content check: %d + %d files, %.0f MB in all\n", files, files, bytes / 1e6);
  QElapsedTimer timer;
  const auto run = [&](const char* name, bool contents, bool cold) {
    if (cold) DropCachedBytes({left, right});
    timer.start();
    const TFolderComparison result = CompareFolderTrees(left, right, contents);
    const double ms = Ms(timer);
    std::printf("  %-34s %6.0f ms, %lld rows, %lld different\n", name, ms, qlonglong(result.Items.size()),
                qlonglong(DifferentRows(result)));
  };
  run("sizes and times", false, true);
  for (int round = 1; round <= 3; ++round) {
    run("contents, file bytes not cached", true, true);
    run("contents, warm", true, false);
  }
  BenchAgainstDiff(left, right, "the content check's trees");
}

// Folders f00 to f24 on each side, each holding a file and two links to the next: listed as it
// once was, following every link, each level doubled the rows (2^25 paths in the last folder).
void BenchLinkFanOut(const QString& folder) {
  constexpr int kLevels = 25;
  const QString roots[] = {folder + QStringLiteral("/fan-left"), folder + QStringLiteral("/fan-right")};
  for (const QString& root : roots) {
    for (int level = 0; level < kLevels; ++level) {
      const QString name = QStringLiteral("/f%1").arg(level, 2, 10, QLatin1Char('0'));
      QDir().mkpath(root + name);
      WriteFile(root + name + QStringLiteral("/file.txt"), 10);
      const QString next = QStringLiteral("../f%1").arg(level + 1, 2, 10, QLatin1Char('0'));
      QFile::link(next, root + name + QStringLiteral("/a"));
      QFile::link(next, root + name + QStringLiteral("/b"));
    }
  }
  QElapsedTimer timer;
  for (int run = 1; run <= 3; ++run) {
    timer.start();
    const TFolderComparison result = CompareFolderTrees(roots[0], roots[1]);
    std::printf("link fan-out over %d levels, run %d: %lld rows in %.2f ms\n", kLevels, run,
                qlonglong(result.Items.size()), timer.nsecsElapsed() / 1e6);
  }
}

// A tree view over the model, as the window will show it, painted at once.
class TShownTree {
public:
  explicit TShownTree(const TFolderTree& tree) {
    FView.setUniformRowHeights(true);
    FView.resize(1280, 800);
    FView.setModel(&FModel);
    FModel.SetTree(&tree);
    FView.show();
    Paint();
  }
  void Paint() {
    QApplication::processEvents();
    FView.viewport()->repaint();
  }
  TFolderTreeModel& Model() { return FModel; }
  QTreeView& View() { return FView; }

private:
  TFolderTreeModel FModel;
  QTreeView FView;
};

// Every row of the tree through the model, as a view asks for them when all is expanded.
qsizetype VisitAll(const TFolderTreeModel& model, const QModelIndex& parent = {}) {
  qsizetype rows = 0;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, fcName, parent);
    for (int column = 0; column < fcColumnCount; ++column) model.data(index.siblingAtColumn(column), Qt::DisplayRole);
    rows += 1 + (model.hasChildren(index) ? VisitAll(model, index) : 0);
  }
  return rows;
}

// Expanding one folder, all folders, and switching to differences only and back, each until painted.
void BenchTreeView(const TFolderTree& tree, const char* what) {
  QElapsedTimer timer;
  timer.start();
  TShownTree shown(tree);
  const double show = Ms(timer);
  shown.View().expand(shown.Model().index(0, 0));
  shown.Paint();
  const double expandOne = Ms(timer);
  const qsizetype visited = VisitAll(shown.Model());
  const double visit = Ms(timer);
  shown.View().expandAll();
  shown.Paint();
  const double expandAll = Ms(timer);
  shown.Model().SetOnlyDifferences(true);
  shown.Paint();
  const double only = Ms(timer);
  shown.Model().SetOnlyDifferences(false);
  shown.Paint();
  const double back = Ms(timer);
  std::printf("  %s: shown %.1f ms; expanding the first folder %.1f ms; all %lld rows through the model %.1f ms;\n"
              "    expanding every folder %.1f ms; differences only %.1f ms, and back %.1f ms (all expanded)\n",
              what, show, expandOne, qlonglong(visited), visit, expandAll, only, back);
}

// The window's folder tree from the comparison to the painted rows, every folder open; then
// hiding the equal rows and showing them again, each until painted.
void BenchWindowTree(TfrmMain& window, const QString& left, const QString& right) {
  QTreeView& tree = *window.FolderView()->Tree();
  QElapsedTimer timer;
  for (int run = 1; run <= 3; ++run) {
    timer.start();
    window.CompareFolders(left, right);
    tree.viewport()->repaint();
    const double shown = Ms(timer);
    window.Folders().SetOnlyDifferences(true);
    tree.viewport()->repaint();
    const double only = Ms(timer);
    window.Folders().SetOnlyDifferences(false);
    tree.viewport()->repaint();
    const double back = Ms(timer);
    std::printf("  through the window, run %d: %lld rows listed, compared and shown as a tree %.0f ms; "
                "differences only %.1f ms, and back %.1f ms\n",
                run, qlonglong(window.Folders().Rows().size()), shown, only, back);
  }
}

void BenchLargeTree(TfrmMain& window, const QString& folder, int files) {
  const QString left = folder + QStringLiteral("/tree-left");
  const QString right = folder + QStringLiteral("/tree-right");
  QElapsedTimer timer;
  timer.start();
  WriteTrees(left, right, files);
  std::printf("folder tree: %d files per side in 200 folders, written in %.0f ms\n", files, Ms(timer));
  CompareFolderTrees(left, right);  // warms the caches
  for (const bool contents : {false, true}) {
    for (int run = 1; run <= 3; ++run) {
      timer.start();
      TFolderComparison comparison = CompareFolderTrees(left, right, contents);
      const double compared = Ms(timer);
      const qsizetype rows = comparison.Items.size();
      const TFolderTree tree(std::move(comparison));
      const double built = Ms(timer);
      TShownTree shown(tree);
      const double painted = Ms(timer);
      std::printf("  %s, run %d: %lld rows; listed and compared %.0f ms, tree built %.1f ms, shown %.1f ms: "
                  "%.0f ms in all\n",
                  contents ? "contents" : "sizes and times", run, qlonglong(rows), compared, built, painted,
                  compared + built + painted);
    }
  }
  BenchAgainstDiff(left, right, "the folder tree");
  timer.start();
  const TFolderComparison filtered = CompareFolderTrees(left, right, false, TFolderFilter{{QStringLiteral("*.o"), QStringLiteral(".git"), QStringLiteral("__pycache__"), QStringLiteral("file1*.txt")}});
  std::printf("  listed with four exclude patterns: %lld rows in %.0f ms\n", qlonglong(filtered.Items.size()), Ms(timer));
  BenchTreeView(TFolderTree(CompareFolderTrees(left, right)), "200 folders of 500 files");
  BenchWindowTree(window, left, right);

  // One folder of as many files, made up in memory.
  TTreeListing sides[2];
  for (int i = 0; i < files; ++i) {
    const QString path = QStringLiteral("flat/file%1.txt").arg(i, 6, 10, QLatin1Char('0'));
    if (i % 223 != 0) sides[0].Entries.append({path, ekFile, {10, 1}, {}, {}, false, std::nullopt});
    if (i % 211 != 0) sides[1].Entries.append({path, ekFile, {i % 97 == 0 ? 11 : 10, 1}, {}, {}, false, std::nullopt});
  }
  timer.start();
  const TFolderTree flat(CompareTreeListings(left, sides[0], right, sides[1]));
  std::printf("  one folder of %d files: compared and built in %.0f ms\n", files, Ms(timer));
  BenchTreeView(flat, "one folder");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir folder;
  qputenv("APPDATA", folder.path().toLocal8Bit());
  QApplication app(argc, argv);
  const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
  const QString left = folder.filePath(QStringLiteral("left"));
  const QString right = folder.filePath(QStringLiteral("right"));
  WriteTrees(left, right, files);

  TRecordingUserInterface ui;
  TfrmMain window(ui);
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  QElapsedTimer timer;
  for (int run = 1; run <= 3; ++run) {
    timer.start();
    const TFolderComparison pure = CompareFolderTrees(left, right);
    const double listing = Ms(timer);
    window.CompareFolders(left, right);
    window.FolderView()->Tree()->viewport()->repaint();
    const double shown = Ms(timer);
    std::printf("run %d: %lld + %lld files, %lld rows; listed and compared %.0f ms; through the window until "
                "shown %.0f ms\n",
                run, qlonglong(pure.LeftFileCount), qlonglong(pure.RightFileCount), qlonglong(pure.Items.size()),
                listing, shown);
  }
  BenchLinkFanOut(folder.path());
  BenchContentCheck(folder.path(), argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 15000);
  BenchLargeTree(window, folder.path(), argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100000);
  return 0;
}
