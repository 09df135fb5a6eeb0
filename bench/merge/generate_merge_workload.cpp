// Writes the merge benchmark's three files into a folder: merge_workload FOLDER.

#include "workloads.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
  // Takes exactly one argument, the folder; usage errors and write errors both exit with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const workloads::TMergeWorkload w = workloads::MillionLineMerge();
  // File names are the folder, the workload's name and a suffix, as in <name>-base.txt.
  const QString stem = folder.filePath(QString::fromLatin1(w.Name));
  // mkpath(".") creates the folder and any parents; the || chain stops at the first failure, so no
  // later file is written once one fails.
  if (!folder.mkpath(QStringLiteral(".")) || !workloads::WriteLines(stem + "-base.txt", w.Base) ||
      !workloads::WriteLines(stem + "-local.txt", w.Local) || !workloads::WriteLines(stem + "-remote.txt", w.Remote)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(stem));
    return 2;
  }
  // Local and remote counts differ from the base by each side's insertions and deletions.
  std::printf("%s: %lld lines, %lld and %lld after the edits of each side\n", w.Name, qint64(w.Base.size()),
              qint64(w.Local.size()), qint64(w.Remote.size()));
  return 0;
}
