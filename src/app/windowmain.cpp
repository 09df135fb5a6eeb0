// The window: started by the program (main.cpp) for a command line of paths alone.

#include "app/application.h"
#include "app/comparecommand.h"
#include "app/heaptuning.h"
#include "app/appicons.h"
#include "app/desktopuserinterface.h"
#include "app/mergewindow.h"
#include "app/systemtheme.h"
#include "app/mainwindow/tfrmmain.h"
#include "common/varnoqueerror.h"
#include "common/appinfo.h"
#include "i18n/toolkittranslations.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "settings/settingsdialog.h"
#include "update/signature.h"
#include "update/tfrmnewversion.h"
#include "text/standardinput.h"
#include "update/updateoffer.h"

#include <QList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

QtMessageHandler gMessageHandler = nullptr;
QList<std::pair<QtMsgType, QString>> gHeldMessages;

// Qt reports a missing display with warnings, then a fatal message, and aborts: the window says so
// in one line and ends with the status of trouble instead. The messages of a start that works
// are handed on afterwards.
void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs("varnoque: no display to open the window on (varnoque --compare compares without one)\n", stderr);
    std::_Exit(esTrouble);
  }
  gHeldMessages.append({type, message});
}

std::unique_ptr<TApplication> OpenApplication(int& argc, char** argv) {
  gMessageHandler = qInstallMessageHandler(HoldStartMessage);
  auto app = std::make_unique<TApplication>(argc, argv);
  qInstallMessageHandler(gMessageHandler);
  for (const auto& [type, message] : std::as_const(gHeldMessages)) gMessageHandler(type, QMessageLogContext(), message);
  gHeldMessages.clear();
  return app;
}

// The windows the program entry makes once the start may go on: the main window first, then the
// settings dialog and an update dialog of its own.
struct TMainWindows {
  TMainWindows(TUserInterface& ui, const QPixmap& updatePicture)
      : Window(ui), Settings(ui, &Window), LaterOffer(ui, &Window) {
    Window.SetSettingsDialog(&Settings);
    LaterOffer.SetPicture(updatePicture);
  }
  TfrmMain Window;
  TfrmSettings Settings;
  TfrmNewVersion LaterOffer;
};

}  // namespace

int main(int argc, char** argv) {
  PrepareHeap();
  // A FIFO whose reader goes away during a save fails that save; it does not end the window.
  std::signal(SIGPIPE, SIG_IGN);
  const QStringList arguments = ProgramArguments(argc, argv);
  QStringList paths = WindowPaths(arguments);
  const std::unique_ptr<TApplication> app = OpenApplication(argc, argv);
  QApplication::setApplicationName(appinfo::Title());
  QApplication::setWindowIcon(AppIcon(QStringLiteral("varnoque")));
  // The look, before any window: the update offer and the main window open in it.
  ApplyStoredTheme();
  TDesktopUserInterface ui;
  app->SetUserInterface(&ui);
  LoadTranslations();
  InstallToolkitTranslations(Catalogue().CurrentLanguageCode());
  // git mergetool's command: the merge window alone, without the update check or the offer of
  // unsaved changes, which belong to the comparison window.
  if (const std::optional<TMergeWindowArguments> merge = MergeWindowArguments(arguments))
    return RunMergeWindow(ui, *merge);
  // "-" names standard input; its copy lives as long as the window.
  std::unique_ptr<TStandardInputCopy> input;
  if (paths.size() == 2) {
    try {
      input = CopyStandardInputPath(paths[0], paths[1]);
    } catch (const EVarnoqueError& error) {
      std::fprintf(stderr, "varnoque: %s\n", qPrintable(error.Message()));
      return 2;
    }
  }
  const QPixmap updatePicture = AppIcon(QStringLiteral("update-icon")).pixmap(QSize(64, 64));

  std::unique_ptr<TMainWindows> windows;
  const auto openWindows = [&] {
    windows = std::make_unique<TMainWindows>(ui, updatePicture);
    TfrmMain& window = windows->Window;
    ui.SetParent(&window);
    OnTerminationSignals(&window, [&window, &ui] {
      ui.EndQuestions();
      window.EndWithoutAsking();
    });
    window.show();
    QApplication::setQuitOnLastWindowClosed(true);
    // Unsaved changes kept from an earlier run are offered first; a comparison restored from them
    // takes the place of the one the command line names.
    QTimer::singleShot(0, &window, [&window, paths] {
      bool restored = false;
      // A file left half-written comes first: the recovery offer may hold the text it was given.
      window.RunCommand([&] { window.OfferInterruptedSaves(); });
      window.RunCommand([&] { restored = window.OfferRecovery(); });
      if (!restored && paths.size() == 1) window.OpenWithOnePath(paths[0]);
      // Two paths on the command line are compared as soon as the window is shown.
      if (restored || paths.size() != 2) return;
      window.SetPaths(paths[0], paths[1]);
      window.RunCommand([&window] { window.btnCompareClick(); });
    });
  };
  if (!StoredCheckForUpdatesAtStart()) {
    openWindows();
    return app->exec();
  }
  // The update dialog may be the only window for a while: closing it does not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  TUpdateOffer offer(ui, updatePicture, ReleasePublicKey());
  QObject::connect(&offer, &TUpdateOffer::Decided, app.get(), [&](bool goOn) {
    if (goOn) {
      openWindows();
      // A stale version page is worth a line, not a box: nothing needs doing about it now.
      if (!offer.StaleNote().isEmpty()) windows->Window.ShowStatusNote(offer.StaleNote());
    }
    else QCoreApplication::exit(0);  // no window, and no settings written
  });
  offer.Start();
  return app->exec();
}
