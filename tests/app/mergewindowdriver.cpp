// The merge window as the program starts it, for the git mergetool test: built as
// `varnoque-window` into a folder of its own beside a copy of `varnoque`, so that git runs the
// README's command unchanged. Once the merge is shown it plays the keys of VARNOQUE_TEST_KEYS
// ("Ctrl+1 Ctrl+S Return Ctrl+W"), as a user at the keyboard would, a question box's keys
// included; a run that would wait for a user ends after 30 s with status 3. It prints "played"
// once the keys were played.

#include "app/application.h"
#include "app/comparecommand.h"
#include "app/desktopuserinterface.h"
#include "app/mergewindow.h"
#include "app/tfrmmerge.h"
#include "common/appinfo.h"
#include "i18n/translations.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

int main(int argc, char** argv) {
  const std::optional<TMergeWindowArguments> merge = MergeWindowArguments(ProgramArguments(argc, argv));
  if (!merge) return 2;
  TApplication app(argc, argv);
  // The program's own name, and with it its data folder, where unfinished merges are kept.
  QApplication::setApplicationName(appinfo::Title());
  TDesktopUserInterface ui;
  app.SetUserInterface(&ui);
  LoadTranslations();
  QTimer::singleShot(30000, [] { std::_Exit(3); });
  const QStringList keys = qEnvironmentVariable("VARNOQUE_TEST_KEYS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return RunMergeWindow(ui, *merge, [keys](TfrmMerge& window) {
    QObject::connect(&window, &TfrmMerge::Opened, &window, [&window, keys] {
      window.activateWindow();
      // One key at a time, each from the event loop: a key that opens a question box is followed
      // by keys for the box, played in the box's own loop. The player lives as long as the program.
      static std::function<void(qsizetype)> play;
      play = [&window, keys](qsizetype next) {
        if (next >= keys.size()) {
          // A test that acts on the window next waits for this line instead of a time.
          std::fputs("played\n", stdout);
          std::fflush(stdout);
          return;
        }
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        if (QWidget* box = QApplication::activeModalWidget()) {
          target = box->focusWidget() ? box->focusWidget() : box;
        } else if (!window.isActiveWindow()) {
          // The window's keys reach it once it is active again (after a box closed).
          window.activateWindow();
          QTimer::singleShot(10, &window, [next] { play(next); });
          return;
        }
        QTimer::singleShot(0, &window, [next] { play(next + 1); });
        QTest::keySequence(target, QKeySequence(keys[next]));
      };
      QTimer::singleShot(0, &window, [] { play(0); });
    });
  });
}
