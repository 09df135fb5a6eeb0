/*
 * Shows the window's messages, questions and choosers as modal Qt dialogs parented to FParent, and
 * turns their answers into the caller's enums or values. Once EndQuestions sets FEnding, each
 * method that would open a dialog returns its cancelled answer without showing anything, and modal
 * dialogs still open are rejected so their exec calls return. Ask is the shared path for questions
 * with several buttons. AskSaveChanges and AskRestore pass three buttons to it and map the clicked
 * index back. SetPointer undoes its previous override before applying the next.
 */
#include "app/desktopuserinterface.h"

#include "i18n/translations.h"
#include "settings/fontchooser.h"
#include "view/accesskeyed.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon IconOf(TMessageKind kind) {
  // The kind is used as an index: value 0 gives Information, 1 Warning and 2 Critical.
  static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical};
  return icons[kind];
}
}  // namespace

void TDesktopUserInterface::ShowMessage(TMessageKind kind, const QString& text) {
  if (FEnding) return;
  QMessageBox box(IconOf(kind), QApplication::applicationName(), text, QMessageBox::Ok, FParent);
  // Plain text stops paths or names that look like markup from being shown as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool TDesktopUserInterface::ShowMessageWithOptOut(TMessageKind kind, const QString& text) {
  if (FEnding) return false;
  QMessageBox box(IconOf(kind), QApplication::applicationName(), text, QMessageBox::Ok, FParent);
  box.setTextFormat(Qt::PlainText);
  // The box owns the check box, which is still alive after exec, so its state can be read.
  auto* optOut = new QCheckBox(Translate(QStringLiteral("Do not show this again")), &box);
  optOut->setObjectName(QStringLiteral("chkDoNotShowAgain"));
  box.setCheckBox(optOut);
  GiveAccessKeys(&box);
  box.exec();
  // The box has only OK, so the result is just whether the opt-out was ticked.
  return optOut->isChecked();
}

bool TDesktopUserInterface::Confirm(const QString& text) {
  if (FEnding) return false;
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                  QMessageBox::Yes | QMessageBox::Cancel, FParent);
  box.setTextFormat(Qt::PlainText);
  // Any answer other than Yes, including closing the box, gives false.
  return box.exec() == QMessageBox::Yes;
}

int TDesktopUserInterface::Ask(const QString& text, const QList<std::pair<QString, int>>& buttons) {
  if (FEnding) return -1;
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton, FParent);
  box.setTextFormat(Qt::PlainText);
  // Buttons are kept in the order given, so the clicked one maps back to its position in buttons.
  QList<QAbstractButton*> added;
  for (const auto& [caption, role] : buttons)
    added.append(box.addButton(caption, QMessageBox::ButtonRole(role)));
  // The first button is the default and the last one answers Escape. buttons must not be empty,
  // since constFirst needs an element.
  box.setDefaultButton(static_cast<QPushButton*>(added.constFirst()));
  box.setEscapeButton(added.constLast());
  GiveAccessKeys(&box);
  box.exec();
  // indexOf gives -1 when no added button was clicked.
  return int(added.indexOf(box.clickedButton()));
}

TSaveChoice TDesktopUserInterface::AskSaveChanges(const QString& text) {
  switch (Ask(text, {{Translate(QStringLiteral("Save")), QMessageBox::AcceptRole},
                     {Translate(QStringLiteral("Discard")), QMessageBox::DestructiveRole},
                     {Translate(QStringLiteral("Cancel")), QMessageBox::RejectRole}})) {
    // Indices follow the button order above: 0 is Save, 1 is Discard, and 2 or -1 is Cancel.
    case 0: return scSave;
    case 1: return scDiscard;
    default: return scCancel;
  }
}

TRestoreChoice TDesktopUserInterface::AskRestore(const QString& text) {
  switch (Ask(text, {{Translate(QStringLiteral("Restore")), QMessageBox::AcceptRole},
                     {Translate(QStringLiteral("Discard")), QMessageBox::DestructiveRole},
                     {Translate(QStringLiteral("Cancel")), QMessageBox::RejectRole}})) {
    case 0: return rcRestore;
    case 1: return rcDiscard;
    default: return rcCancel;
  }
}

void TDesktopUserInterface::EndQuestions() {
  // This is set first so that any question asked while the open dialogs unwind takes the cancelled
  // path.
  FEnding = true;
  // A box or chooser open now is answered as cancelled; one opened from it first.
  for (int open = 0; open < 16; ++open) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The loop stops once no visible modal dialog is active. 16 caps the passes so a dialog that
    // stays active cannot loop forever.
    if (!dialog || dialog->isHidden()) break;
    dialog->reject();
  }
}

void TDesktopUserInterface::Beep() { QApplication::beep(); }

void TDesktopUserInterface::SetPointer(TPointer pointer) {
  // This pops the override set by the previous call, so overrides do not pile up across calls.
  if (FPointerOverridden) QGuiApplication::restoreOverrideCursor();
  FPointerOverridden = pointer != crDefault;
  if (pointer == crHourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (pointer == crAppStart) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

QString TDesktopUserInterface::ChooseOpenFile(const QString& startFolder) {
  return ChooseOpenFileTitled(QString(), startFolder);
}

QString TDesktopUserInterface::ChooseOpenFileTitled(const QString& title, const QString& startFolder) {
  if (FEnding) return {};
  QFileDialog dialog(FParent, title, startFolder);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Cancelling, or accepting with nothing selected, yields an empty path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString TDesktopUserInterface::ChooseFolder(const QString& startFolder) {
  if (FEnding) return {};
  QFileDialog dialog(FParent, QString(), startFolder);
  dialog.setFileMode(QFileDialog::Directory);
  // Directory mode returns the chosen folder rather than a file inside it.
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString TDesktopUserInterface::ChooseSaveFile(const QString& startFolder, const QString& proposedName) {
  return ChooseSaveFileTitled(QString(), startFolder, proposedName);
}

QString TDesktopUserInterface::ChooseSaveFileTitled(const QString& title, const QString& startFolder,
                                                    const QString& proposedName) {
  if (FEnding) return {};
  QFileDialog dialog(FParent, title, startFolder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // The name field is prefilled with proposedName, and startFolder is the folder shown.
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool TDesktopUserInterface::ChooseFont(QFont& font, QColor& colour) {
  if (FEnding) return false;
  return ChooseFontAndColour(FParent, font, colour);
}

bool TDesktopUserInterface::ChooseColor(QColor& colour) {
  if (FEnding) return false;
  QColor chosen = QColorDialog::getColor(colour, FParent);
  // An invalid colour means the dialog was cancelled, and colour is then left unchanged.
  if (!chosen.isValid()) return false;
  colour = chosen;
  return true;
}

void TDesktopUserInterface::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

void TDesktopUserInterface::OpenFile(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TDesktopUserInterface::ShowModal(QDialog& dialog) {
  // After EndQuestions the dialog is not shown at all.
  if (!FEnding) dialog.exec();
}

std::optional<int> TDesktopUserInterface::AskNumber(const QString& title, const QString& label, int minimum,
                                                    int maximum, int value) {
  if (FEnding) return std::nullopt;
  bool ok = false;
  // The step is 1 between minimum and maximum. ok is false on cancel, which gives none.
  const int number = QInputDialog::getInt(FParent, title, label, value, minimum, maximum, 1, &ok);
  if (!ok) return std::nullopt;
  return number;
}
