#pragma once
// Everything the windows ask of the desktop: message boxes, the warning beep, the mouse pointer,
// the file, font and colour choosers and the shell. The program uses the real desktop
// (src/app/desktopuserinterface.h); tests replace it with a recorder. For the widget parts only.

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

#include <optional>

class QDialog;
class QWidget;

enum TMessageKind { mkInformation, mkWarning, mkError };

// The answers to the question before unsaved changes would be lost.
enum TSaveChoice { scSave, scDiscard, scCancel };
// The answers to the offer to restore unsaved changes of an earlier run; Cancel leaves them for
// the next start.
enum TRestoreChoice { rcRestore, rcDiscard, rcCancel };

enum TPointer {
  crDefault,    // the normal arrow
  crHourGlass,  // a synchronous command is running
  crAppStart,   // arrow with hourglass: work goes on in the background
};

class TUserInterface {
public:
  virtual ~TUserInterface() = default;
  // Message box with an OK button; the text is always shown as plain text.
  virtual void ShowMessage(TMessageKind kind, const QString& text) = 0;
  // Message box with an OK button and the check box "Do not show this again"; true when the user
  // ticked it. The text is shown as plain text.
  virtual bool ShowMessageWithOptOut(TMessageKind kind, const QString& text) = 0;
  // Confirmation box with the buttons Yes and Cancel; true for Yes.
  virtual bool Confirm(const QString& text) = 0;
  // Question box with the buttons Save, Discard and Cancel.
  virtual TSaveChoice AskSaveChanges(const QString& text) = 0;
  // Question box with the buttons Restore, Discard and Cancel.
  virtual TRestoreChoice AskRestore(const QString& text) = 0;
  virtual void Beep() = 0;
  virtual void SetPointer(TPointer pointer) = 0;
  // Open-file chooser for existing files; empty when cancelled.
  virtual QString ChooseOpenFile(const QString& startFolder) = 0;
  // Chooser for an existing folder; empty when cancelled.
  virtual QString ChooseFolder(const QString& startFolder) = 0;
  // Save-file chooser that confirms overwriting; empty when cancelled.
  virtual QString ChooseSaveFile(const QString& startFolder, const QString& proposedName) = 0;
  // The same two choosers with a title that says what the file is for ("LOCAL", ...). A desktop
  // that cannot title them shows them untitled.
  virtual QString ChooseOpenFileTitled(const QString& /*title*/, const QString& startFolder) {
    return ChooseOpenFile(startFolder);
  }
  virtual QString ChooseSaveFileTitled(const QString& /*title*/, const QString& startFolder, const QString& proposedName) {
    return ChooseSaveFile(startFolder, proposedName);
  }
  // Asks for a whole number from minimum to maximum, offering `value`; none when cancelled.
  virtual std::optional<int> AskNumber(const QString& title, const QString& label, int minimum, int maximum,
                                       int value) = 0;
  // Font chooser over face, size and colour; false when cancelled.
  virtual bool ChooseFont(QFont& font, QColor& colour) = 0;
  // Colour chooser; false when cancelled.
  virtual bool ChooseColor(QColor& colour) = 0;
  virtual void OpenUrl(const QUrl& url) = 0;
  // Starts a file with the shell's default action.
  virtual void OpenFile(const QString& path) = 0;
  // Shows a dialog modally; its outcome is read from the dialog afterwards.
  virtual void ShowModal(QDialog& dialog) = 0;
};
