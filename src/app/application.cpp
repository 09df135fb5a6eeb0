#include "app/application.h"

#include "common/userinterface.h"
#include "common/varnoqueerror.h"
#include "text/filewriter.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const EVarnoqueError& error) {
    ShowError(error.Message());
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
  return false;
}

void TApplication::ShowError(const QString& message) {
  if (FUi) {
    FUi->SetPointer(crDefault);
    FUi->ShowMessage(mkError, message);
  }
}

namespace {
int gSignalPipe[2] = {-1, -1};
volatile sig_atomic_t gEndingSignal = 0;

// The program did not end in time (its UI thread busy): it ends now, as the signal would have
// ended it. The recovery file written last in the background keeps the changes. A file being
// written is never cut off: the watchdog waits for the write to end.
void OnOverdue(int) {
  if (FileWriteUnderWay()) {
    ::alarm(1);
    return;
  }
  ::_exit(128 + gEndingSignal);
}

void OnTerminationSignal(int signal) {
  if (gEndingSignal == 0) {
    gEndingSignal = signal;
    ::alarm(TerminationSeconds);
  }
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &byte, 1);
}
}  // namespace

void OnTerminationSignals(QObject* context, std::function<void()> handler) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(gSignalPipe[0], &byte, 1);
    handler();
  });
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  struct sigaction overdue = {};
  overdue.sa_handler = OnOverdue;
  sigemptyset(&overdue.sa_mask);
  sigaction(SIGALRM, &overdue, nullptr);
}
