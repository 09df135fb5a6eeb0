// Getting paths into the two path boxes: Enter compares, dropped files and folders fill the boxes,
// and File > Set Left Folder... / Set Right Folder... choose a folder.

#include "app/mainwindow/tfrmmain.h"
#include "view/findbar.h"
#include "workspace/comparechoice.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

// The local files and folders a drag carries; none when it carries anything else.
QStringList DraggedPaths(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  QStringList paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths.append(QDir::toNativeSeparators(url.toLocalFile()));
  }
  return paths;
}

}  // namespace

void TfrmMain::ConnectPathInput() {
  setAcceptDrops(true);
  for (QComboBox* box : {cmbLeft, cmbRight}) {
    connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { RunCommand([this] { btnCompareClick(); }); });
    box->lineEdit()->installEventFilter(this);
  }
  // The find field and the cell editor would take two dropped paths as text.
  FTextView->FindBar()->Field()->installEventFilter(this);
  FTextView->CellEditor()->viewport()->installEventFilter(this);
}

QComboBox* TfrmMain::PathBoxOf(QObject* watched) const {
  if (cmbLeft && watched == cmbLeft->lineEdit()) return cmbLeft;
  if (cmbRight && watched == cmbRight->lineEdit()) return cmbRight;
  return nullptr;
}

// The text fields are watched for drops as well: a field would take two dropped paths as text.
bool TfrmMain::IsTextField(QObject* watched) const {
  return PathBoxOf(watched) || watched == FTextView->FindBar()->Field() || FTextView->IsEditorViewport(watched);
}

// Two paths dropped anywhere go into the two boxes and are compared; one path dropped on a path
// box goes into that box. False for a drag of anything else, which the control under it may take.
bool TfrmMain::PathDragEvent(QComboBox* box, QDropEvent* event) {
  const QStringList paths = DraggedPaths(event->mimeData());
  if (paths.size() != 2 && !(paths.size() == 1 && box)) return false;
  event->acceptProposedAction();
  if (event->type() != QEvent::Drop) return true;
  if (paths.size() == 1) {
    box->setEditText(paths[0]);
    return true;
  }
  SetPaths(paths[0], paths[1]);
  // Compared once the drop is over: the program the paths came from is not kept waiting on our
  // message boxes.
  QMetaObject::invokeMethod(this, [this] { RunCommand([this] { btnCompareClick(); }); }, Qt::QueuedConnection);
  return true;
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!PathDragEvent(nullptr, event)) event->ignore();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (!PathDragEvent(nullptr, event)) event->ignore();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  if (!PathDragEvent(nullptr, event)) event->ignore();
}

void TfrmMain::mmBrowseLeftFolderClick() { BrowseFolder(sdLeft); }

void TfrmMain::mmBrowseRightFolderClick() { BrowseFolder(sdRight); }

// The chooser opens on the box's folder, or the folder that holds the box's path, or else where
// the box's file chooser opens.
void TfrmMain::BrowseFolder(TSide side) {
  QComboBox* box = PathBox(side);
  const QString typed = PathAsNamed(box->currentText());
  const QString parent = SplitFolderAndName(typed).first;
  QString start = OpenDialog(side).InitialDir;
  if (!typed.isEmpty() && QFileInfo(typed).isDir()) start = typed;
  else if (!parent.isEmpty() && QFileInfo(parent).isDir()) start = parent;
  const QString chosen = FUi.ChooseFolder(start);
  if (!chosen.isEmpty()) box->setEditText(QDir::toNativeSeparators(chosen));
}
