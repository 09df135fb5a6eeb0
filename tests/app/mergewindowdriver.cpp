// The merge window as the program starts it, for the git mergetool test: built as
// `varnoque-window` into a folder of its own beside a copy of `varnoque`, so that git runs the
// README's command unchanged. Once the merge is shown it plays the keys of VARNOQUE_TEST_KEYS
// ("Ctrl+1 Ctrl+S Ctrl+W"), as a user at the keyboard would; a run that would wait for a user
// ends after 30 s with status 3. It prints "played" once the keys were played.

#include "app/application.h"
#include "app/comparecommand.h"
#include "app/desktopuserinterface.h"
#include "app/mergewindow.h"
#include "app/tfrmmerge.h"
#include "i18n/translations.h"

#include <QKeySequence>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const std::optional<TMergeWindowArguments> merge = MergeWindowArguments(ProgramArguments(argc, argv));
  if (!merge) return 2;
  TApplication app(argc, argv);
  TDesktopUserInterface ui;
  app.SetUserInterface(&ui);
  LoadTranslations();
  QTimer::singleShot(30000, [] { std::_Exit(3); });
  const QStringList keys = qEnvironmentVariable("VARNOQUE_TEST_KEYS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return RunMergeWindow(ui, *merge, [keys](TfrmMerge& window) {
    QObject::connect(&window, &TfrmMerge::Opened, &window, [&window, keys] {
      window.activateWindow();
      QTimer::singleShot(0, &window, [&window, keys] {
        for (const QString& key : keys) QTest::keySequence(window.focusWidget() ? window.focusWidget() : &window, QKeySequence(key));
        // A test that acts on the window next waits for this line instead of a time.
        std::fputs("played\n", stdout);
        std::fflush(stdout);
      });
    });
  });
}
