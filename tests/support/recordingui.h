#pragma once
// A stand-in for the desktop: records every message box, beep, pointer change and shell call of
// the window, and answers confirmations and choosers from queues the test fills.

#include "common/userinterface.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <optional>

struct TRecordedMessage {
  TMessageKind Kind;
  QString Text;
  bool OfferedOptOut = false;  // shown with "Do not show this again"
};

class TRecordingUserInterface : public TUserInterface {
public:
  void ShowMessage(TMessageKind kind, const QString& text) override { Messages.append({kind, text}); }
  bool ShowMessageWithOptOut(TMessageKind kind, const QString& text) override {
    Messages.append({kind, text, true});
    return OptOutAnswers.isEmpty() ? false : OptOutAnswers.dequeue();
  }
  bool Confirm(const QString& text) override {
    Confirmations.append(text);
    return ConfirmAnswers.isEmpty() ? false : ConfirmAnswers.dequeue();
  }
  TSaveChoice AskSaveChanges(const QString& text) override {
    SaveQuestions.append(text);
    return SaveChoices.isEmpty() ? scCancel : SaveChoices.dequeue();
  }
  TRestoreChoice AskRestore(const QString& text) override {
    RestoreQuestions.append(text);
    return RestoreChoices.isEmpty() ? rcCancel : RestoreChoices.dequeue();
  }
  void Beep() override { ++Beeps; }
  void SetPointer(TPointer pointer) override { Pointers.append(pointer); }
  QString ChooseOpenFile(const QString& startFolder) override {
    OpenFolders.append(startFolder);
    return OpenAnswers.isEmpty() ? QString() : OpenAnswers.dequeue();
  }
  QString ChooseFolder(const QString& startFolder) override {
    FolderStarts.append(startFolder);
    return FolderAnswers.isEmpty() ? QString() : FolderAnswers.dequeue();
  }
  QString ChooseSaveFile(const QString& startFolder, const QString& proposedName) override {
    SaveRequests.append(startFolder + QLatin1Char('|') + proposedName);
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.dequeue();
  }
  std::optional<int> AskNumber(const QString& title, const QString& label, int minimum, int maximum,
                               int value) override {
    NumberQuestions.append(QStringLiteral("%1|%2|%3-%4|%5").arg(title, label).arg(minimum).arg(maximum).arg(value));
    if (NumberAnswers.isEmpty()) return std::nullopt;
    return NumberAnswers.dequeue();
  }
  bool ChooseFont(QFont& font, QColor& colour) override {
    FontPresets.append({font, colour});
    if (!FontAnswer) return false;
    font = *FontAnswer;
    if (FontColorAnswer.isValid()) colour = FontColorAnswer;
    return true;
  }
  bool ChooseColor(QColor& colour) override {
    if (ColorAnswers.isEmpty()) return false;
    colour = ColorAnswers.dequeue();
    return true;
  }
  void OpenUrl(const QUrl& url) override { OpenedUrls.append(url.toString()); }
  void OpenFile(const QString& path) override { OpenedFiles.append(path); }
  // The dialog is shown (so its show handler runs) and the test's script plays the user.
  void ShowModal(QDialog& dialog) override {
    dialog.show();
    if (ModalScript) ModalScript(dialog);
    dialog.close();
  }

  TPointer LastPointer() const { return Pointers.isEmpty() ? crDefault : Pointers.last(); }
  QStringList MessageTexts() const {
    QStringList texts;
    for (const TRecordedMessage& message : Messages) texts.append(message.Text);
    return texts;
  }
  void Clear() {
    Messages.clear();
    Confirmations.clear();
    SaveQuestions.clear();
    RestoreQuestions.clear();
    Beeps = 0;
    Pointers.clear();
  }

  QList<TRecordedMessage> Messages;
  QQueue<bool> OptOutAnswers;  // "Do not show this again" ticked; not ticked when empty
  QStringList Confirmations;
  QQueue<bool> ConfirmAnswers;
  QStringList SaveQuestions;  // Save, Discard or Cancel
  QQueue<TSaveChoice> SaveChoices;
  QStringList RestoreQuestions;
  QQueue<TRestoreChoice> RestoreChoices;
  int Beeps = 0;
  QList<TPointer> Pointers;
  QStringList OpenFolders;
  QQueue<QString> OpenAnswers;
  QStringList FolderStarts;
  QQueue<QString> FolderAnswers;
  QStringList NumberQuestions;  // "title|label|minimum-maximum|value"
  QQueue<int> NumberAnswers;
  QStringList SaveRequests;
  QQueue<QString> SaveAnswers;
  QList<std::pair<QFont, QColor>> FontPresets;  // what the font chooser was opened on
  std::optional<QFont> FontAnswer;
  QColor FontColorAnswer;  // invalid: the chooser gives the colour back unchanged
  QQueue<QColor> ColorAnswers;
  QStringList OpenedUrls;
  QStringList OpenedFiles;
  std::function<void(QDialog&)> ModalScript;
};
