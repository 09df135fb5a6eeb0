// Times the folder comparison on two nested trees of 20,000 files each (a few hundred of them
// differing or one-sided): the listing and pairing alone, and through the window offscreen until
// the grid is shown. Then the content check (same-size files compared byte by byte) on two trees
// of 15,000 files of text of ordinary source-file sizes, all pairs of equal size and every 50th
// differing in one byte: once with the files' bytes dropped from the page cache beforehand
// (cold-ish: the folders and the files' metadata stay cached), once warm, beside the listing
// without the check. Then a tree of folders that each hold two links to the next, 25 levels deep.
// Prints the figures.
//
//   QT_QPA_PLATFORM=offscreen bench_folder_compare [files] [content-check files]

#include "app/mainwindow/tfrmmain.h"
#include "folders/folderlisting.h"
#include "support/recordingui.h"
#include "view/diffgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>

#include <QDirIterator>
#include <fcntl.h>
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
  run("sizes only", false, true);
  for (int round = 1; round <= 3; ++round) {
    run("contents, file bytes not cached", true, true);
    run("contents, warm", true, false);
  }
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
    window.Grid()->viewport()->repaint();
    const double shown = Ms(timer);
    std::printf("run %d: %lld + %lld files, %lld rows; listed and compared %.0f ms; through the window until "
                "shown %.0f ms\n",
                run, qlonglong(pure.LeftFileCount), qlonglong(pure.RightFileCount), qlonglong(pure.Items.size()),
                listing, shown);
  }
  BenchLinkFanOut(folder.path());
  BenchContentCheck(folder.path(), argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 15000);
  return 0;
}
