// File > "Merge Three Files...": the three files and the output chosen in turn, then the merge
// window of its own.

#include "app/mainwindow/tfrmmain.h"
#include "app/tfrmmerge.h"
#include "i18n/translations.h"

#include <QFileInfo>

void TfrmMain::mmMergeThreeFilesClick() {
  QStringList paths;
  QString folder = dlgOpen1.InitialDir;
  // Each chooser starts in the folder of the file chosen before it.
  const auto choose = [&](const QString& side) {
    const QString path = FUi.ChooseOpenFileTitled(Translate(side), folder);
    if (path.isEmpty()) return false;
    paths.append(path);
    folder = QFileInfo(path).absolutePath();
    return true;
  };
  if (!choose(QStringLiteral("LOCAL")) || !choose(QStringLiteral("BASE")) || !choose(QStringLiteral("REMOTE"))) return;
  const QFileInfo local(paths[0]);
  const QString output = FUi.ChooseSaveFileTitled(Translate(QStringLiteral("MERGED")), local.absolutePath(), local.fileName());
  if (output.isEmpty()) return;
  auto* window = new TfrmMerge(FUi);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->OpenMerge(paths[0], paths[1], paths[2], output);
  window->show();
}
