// Times the merge window, offscreen, on the merge benchmark's three files of 1,000,000 lines
// (about 1,000 edits on each side), or on three files given: from OpenMerge to the merge shown
// on its first conflict (the rows painted), then choices on the conflicts (LOCAL then REMOTE,
// BASE, an undo), each from the command to the repainted view. Prints the figures (medians and
// the largest of the runs), the process's peak memory, and for scale the time of
// `git merge-file -p` on the same files.
//
//   QT_QPA_PLATFORM=offscreen bench_merge_window [RUNS] [LOCAL BASE REMOTE]

#include "app/tfrmmerge.h"
#include "mergeview/mergeview.h"
#include "support/recordingui.h"
#include "workloads.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double PeakMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// From the command to the view painted again.
double TimedMs(TfrmMerge& window, const std::function<void()>& command) {
  QElapsedTimer timer;
  timer.start();
  command();
  window.View()->viewport()->repaint();
  return timer.nsecsElapsed() / 1e6;
}

double OpenMs(TfrmMerge& window, const QStringList& paths) {
  QEventLoop loop;
  QObject::connect(&window, &TfrmMerge::Opened, &loop, &QEventLoop::quit);
  QElapsedTimer timer;
  timer.start();
  window.OpenMerge(paths[0], paths[1], paths[2], QString());
  loop.exec();
  window.View()->viewport()->repaint();
  return timer.nsecsElapsed() / 1e6;
}

double GitMergeFileMs(const QStringList& paths) {
  QProcess git;
  git.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  git.start(QStringLiteral("git"), {QStringLiteral("merge-file"), QStringLiteral("-p"), paths[0], paths[1], paths[2]});
  if (!git.waitForFinished(120000)) return -1;
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir folder;
  QStringList paths;
  if (argc == 5) {
    paths = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])};
  } else {
    const workloads::TMergeWorkload w = workloads::MillionLineMerge();
    for (const auto& [name, lines] : {std::pair{"local", &w.Local}, {"base", &w.Base}, {"remote", &w.Remote}}) {
      paths.append(QDir(folder.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".txt")));
      workloads::WriteLines(paths.last(), *lines);
    }
    std::printf("%s: %lld lines in BASE\n", w.Name, qint64(w.Base.size()));
  }

  TRecordingUserInterface ui;
  std::vector<double> opens, choices, undos, gits;
  qsizetype rows = 0, conflicts = 0;
  for (int run = 0; run < runs; ++run) {
    TfrmMerge window(ui);
    window.show();
    opens.push_back(OpenMs(window, paths));
    TMergeDocument& document = window.Comparison().Document();
    rows = window.View()->model()->rowCount();
    conflicts = document.ConflictsLeft();
    for (qsizetype chunk = document.NextConflict(-1); chunk >= 0; chunk = document.NextConflict(chunk)) {
      window.View()->GoToChunk(chunk);
      choices.push_back(TimedMs(window, [&] { window.Choose(ccLocalRemote); }));
      choices.push_back(TimedMs(window, [&] { window.Choose(ccBase); }));
      undos.push_back(TimedMs(window, [&] { window.mmUndoClick(); }));
    }
    gits.push_back(GitMergeFileMs(paths));
  }
  std::printf("%lld rows, %lld conflicts; %d runs\n", qint64(rows), qint64(conflicts), runs);
  std::printf("open to the first conflict shown: median %.0f ms, largest %.0f ms\n", Median(opens), Largest(opens));
  std::printf("conflict choice shown:            median %.1f ms, largest %.1f ms (%zu choices)\n", Median(choices),
              Largest(choices), choices.size());
  std::printf("undo shown:                       median %.1f ms, largest %.1f ms\n", Median(undos), Largest(undos));
  std::printf("git merge-file -p, whole merge:   median %.0f ms (open / git: %.2fx)\n", Median(gits),
              Median(opens) / Median(gits));
  std::printf("peak memory of the process: %.0f MB\n", PeakMb());
  return 0;
}
