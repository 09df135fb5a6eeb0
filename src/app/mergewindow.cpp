#include "app/mergewindow.h"

#include "app/application.h"
#include "app/desktopuserinterface.h"
#include "app/tfrmmerge.h"

#include <QApplication>

int RunMergeWindow(TDesktopUserInterface& ui, const TMergeWindowArguments& arguments,
                   const std::function<void(TfrmMerge&)>& shown) {
  TfrmMerge window(ui);
  ui.SetParent(&window);
  // A session that ends leaves MERGED as it is; git then keeps the file unresolved, unless it
  // was saved without a conflict. Resolutions not saved are kept for the next session.
  OnTerminationSignals(&window, [&ui, &window] {
    ui.EndQuestions();
    window.Comparison().DiscardUnsavedChanges();
    QCoreApplication::exit(0);
  });
  window.OpenMerge(arguments.Paths[0], arguments.Paths[1], arguments.Paths[2], arguments.Output);
  window.show();
  if (shown) shown(window);
  QApplication::exec();
  return window.ExitStatus();
}
