#pragma once
// The real desktop behind TUserInterface, with Qt's dialogs and services.

#include "common/userinterface.h"

// The real desktop, with Qt's dialogs and services. Dialogs are parented to the given window.
class TDesktopUserInterface : public TUserInterface {
public:
  explicit TDesktopUserInterface(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }
  void ShowMessage(TMessageKind kind, const QString& text) override;
  bool ShowMessageWithOptOut(TMessageKind kind, const QString& text) override;
  bool Confirm(const QString& text) override;
  TSaveChoice AskSaveChanges(const QString& text) override;
  TRestoreChoice AskRestore(const QString& text) override;
  void Beep() override;
  void SetPointer(TPointer pointer) override;
  QString ChooseOpenFile(const QString& startFolder) override;
  QString ChooseFolder(const QString& startFolder) override;
  QString ChooseSaveFile(const QString& startFolder, const QString& proposedName) override;
  QString ChooseOpenFileTitled(const QString& title, const QString& startFolder) override;
  QString ChooseSaveFileTitled(const QString& title, const QString& startFolder, const QString& proposedName) override;
  std::optional<int> AskNumber(const QString& title, const QString& label, int minimum, int maximum,
                               int value) override;
  bool ChooseFont(QFont& font, QColor& colour) override;
  bool ChooseColor(QColor& colour) override;
  void OpenUrl(const QUrl& url) override;
  void OpenFile(const QString& path) override;
  void ShowModal(QDialog& dialog) override;
  // The program is ending: every box and chooser open now is closed as if cancelled, and none is
  // shown any more.
  void EndQuestions();

private:
  // A question with the buttons (captions and roles); the index of the one clicked, or -1.
  int Ask(const QString& text, const QList<std::pair<QString, int>>& buttons);

  QWidget* FParent;
  bool FPointerOverridden = false;
  bool FEnding = false;
};
