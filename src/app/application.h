#pragma once
// The application object: the application's general error handler catches an error that
// escaped a command anywhere in the event loop and shows it in an error box; the program goes on.

#include <QApplication>

#include <functional>

class TUserInterface;

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  void SetUserInterface(TUserInterface* ui) { FUi = ui; }
  bool notify(QObject* receiver, QEvent* event) override;

private:
  void ShowError(const QString& message);

  TUserInterface* FUi = nullptr;
};

// SIGTERM and SIGINT (a logout, Ctrl+C in a terminal) run the handler on the UI thread, while the
// context object lives: the main window closes without asking, since nobody is there to answer.
void OnTerminationSignals(QObject* context, std::function<void()> handler);
