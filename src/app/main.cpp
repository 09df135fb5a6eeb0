// The program: the headless compare command (and the help, the version and the answer to a
// mistake on the command line), or else the window (windowmain.cpp), started as an executable of
// its own so that a comparison in a terminal never loads the graphical libraries.

#include "app/comparecommand.h"
#include "app/heaptuning.h"
#include "app/windowlauncher.h"
#include "common/appinfo.h"
#include "i18n/translations.h"
#include "text/filewriter.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// A file being written is written to its end before the signal ends the command.
void OnEndingSignal(int signal) {
  if (EndAfterFileWrite(signal)) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList arguments = ProgramArguments(argc, argv);
  if (IsWindowCommand(arguments)) return StartWindow(argv);

  PrepareHeap();
  // A reader that went away is a write error the command reports, not a silent end.
  std::signal(SIGPIPE, SIG_IGN);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, OnEndingSignal);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(appinfo::Title());
  LoadTranslations();
  const int status = RunCompareCommand(arguments);
  // Nothing is kept after a headless run: end without taking the process's objects apart.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
