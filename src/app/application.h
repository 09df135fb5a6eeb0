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

// A program told to end by a signal has ended within this many seconds.
constexpr unsigned TerminationSeconds = 2;

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) run the handler on the UI
// thread, while the context object lives, also while a box is open: the program keeps the
// unsaved changes and ends without asking, since nobody is there to answer. Should the handler
// not get to run (the UI thread is busy), the program ends anyway after TerminationSeconds.
void OnTerminationSignals(QObject* context, std::function<void()> handler);
