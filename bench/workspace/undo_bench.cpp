// What the undo history costs: a pair of files of a million lines each (2 x 30 MB), compared, then
// a thousand changes (line edits spread over both sides and block copies), each an undo step.
// Prints the bytes the sides and their steps hold (the line store's own count: text blocks and
// line tables, each counted once) after one step and after all of them, with the ratio, the heap
// in use beside it (which also holds the alignment kept for the next change), and the times of
// the changes, of undoing and of redoing every step, each with its realignment. Never fails on
// its figures.
//
//   bench_undo [lines] [steps]

#include "workspace/textcomparison.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>

namespace {

double HeapMb() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1048576.0;
}

double Mb(qsizetype bytes) { return double(bytes) / 1048576.0; }

QString WriteFile(const QTemporaryDir& folder, const char* name, const QByteArray& text) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) std::abort();
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int lines = argc > 1 ? std::max(10, atoi(argv[1])) : 1'000'000;
  const int steps = argc > 2 ? std::max(2, atoi(argv[2])) : 1000;
  QTemporaryDir folder;
  QByteArray left, right;
  for (int line = 0; line < lines; ++line) {
    const QByteArray text = "    result_" + QByteArray::number(line) + " = compute(alpha, beta);\n";
    left += text;
    right += line % 997 == 0 ? "    changed_" + QByteArray::number(line) + "();\n" : text;
  }
  TTextComparison comparison;
  comparison.CompareTextFiles(WriteFile(folder, "left.txt", left), WriteFile(folder, "right.txt", right));
  left.clear();
  right.clear();
  // Each change's rows are realigned near it at once, so that the next block copy reads current rows.
  comparison.SetJobStarter([](std::function<void()> job) { job(); });
  const qsizetype rowCount = comparison.DiffItems().size();
  const qsizetype read = comparison.HeldBytes();
  const double heapRead = HeapMb();

  QElapsedTimer clock;
  clock.start();
  qsizetype afterOne = 0;
  double heapAfterOne = 0;
  for (int step = 0; step < steps; ++step) {
    const TSide side = TSide(step % 2);
    // Every fifth change a block copy (over the rows as compared), the others line edits.
    if (step % 5 == 4) comparison.CopyBlock(OtherSide(side), side, int((qint64(step) * 7919) % rowCount));
    else comparison.CommitLineEdit(side, int((qint64(step) * 104729) % lines), QStringLiteral("edit %1").arg(step));
    QCoreApplication::processEvents();
    if (step == 0) {
      afterOne = comparison.HeldBytes();
      heapAfterOne = HeapMb();
    }
  }
  const double changeMs = double(clock.nsecsElapsed()) / 1e6;
  const qsizetype afterAll = comparison.HeldBytes();
  const double heapAfterAll = HeapMb();
  clock.restart();
  while (comparison.Undo()) QCoreApplication::processEvents();
  const double undoMs = double(clock.nsecsElapsed()) / 1e6;
  clock.restart();
  while (comparison.Redo()) QCoreApplication::processEvents();
  const double redoMs = double(clock.nsecsElapsed()) / 1e6;

  std::printf("pair of %d lines, %d steps (%d undo steps kept)\n", lines, steps, comparison.UndoCount());
  std::printf("%-34s %10s %10s\n", "", "held MB", "heap MB");
  std::printf("%-34s %10.2f %10.2f\n", "as read", Mb(read), heapRead);
  std::printf("%-34s %10.2f %10.2f\n", "after 1 step", Mb(afterOne), heapAfterOne);
  std::printf("%-34s %10.2f %10.2f\n", "after all steps", Mb(afterAll), heapAfterAll);
  std::printf("all steps / 1 step: %.3f (held), %.3f (heap); %.0f bytes a step\n", double(afterAll) / double(afterOne),
              heapAfterAll / heapAfterOne, double(afterAll - afterOne) / double(steps - 1));
  std::printf("times: %d changes %.1f ms, undo all %.1f ms, redo all %.1f ms\n", steps, changeMs, undoMs, redoMs);
  return 0;
}
