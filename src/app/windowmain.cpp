// The window: started by the program (main.cpp) for everything but the headless command.

#include "app/application.h"
#include "app/comparecommand.h"
#include "app/heapreserve.h"
#include "app/appicons.h"
#include "app/desktopuserinterface.h"
#include "app/mainwindow/tfrmmain.h"
#include "common/appinfo.h"
#include "i18n/toolkittranslations.h"
#include "i18n/translations.h"
#include "settings/settingsdialog.h"
#include "update/tfrmnewversion.h"
#include "update/updateoffer.h"

#include <QTimer>

int main(int argc, char** argv) {
  PrepareHeap();
  const QStringList arguments = ProgramArguments(argc, argv);
  TApplication app(argc, argv);
  QApplication::setApplicationName(appinfo::Title());
  QApplication::setWindowIcon(AppIcon(QStringLiteral("varnoque")));
  TDesktopUserInterface ui;
  app.SetUserInterface(&ui);
  LoadTranslations();
  InstallToolkitTranslations(Catalogue().CurrentLanguageCode());
  const QPixmap updatePicture = AppIcon(QStringLiteral("update-icon")).pixmap(QSize(64, 64));
  if (!OfferUpdate(ui, updatePicture)) return 0;

  TfrmMain window(ui);
  ui.SetParent(&window);
  TfrmSettings settings(ui, &window);
  window.SetSettingsDialog(&settings);
  TfrmNewVersion laterOffer(ui, &window);
  laterOffer.SetPicture(updatePicture);
  OnTerminationSignals(&window, [&window, &ui] {
    ui.EndQuestions();
    window.EndWithoutAsking();
  });
  window.show();
  // Unsaved changes kept from an earlier run are offered first; a comparison restored from them
  // takes the place of the one the command line names.
  QTimer::singleShot(0, &window, [&window, arguments] {
    bool restored = false;
    window.RunCommand([&] { restored = window.OfferRecovery(); });
    // Two paths on the command line are compared as soon as the window is shown.
    if (restored || arguments.size() != 2) return;
    window.SetPaths(arguments[0], arguments[1]);
    window.RunCommand([&window] { window.btnCompareClick(); });
  });
  return app.exec();
}
