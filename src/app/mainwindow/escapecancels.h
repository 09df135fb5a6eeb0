#pragma once
// Esc as the key that cancels a wait of the main window.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>

// While the window waits for work in the background (a document comparison, a large pair being
// read), Esc anywhere in the main window (not in a dialog over it) cancels it.
class TEscapeCancels : public QObject {
public:
  TEscapeCancels(QWidget* window, std::function<void()> cancel)
      : QObject(window), FWindow(window), FCancel(std::move(cancel)) {
    qApp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != FWindow) return false;
    event->accept();
    if (type == QEvent::KeyPress) FCancel();
    return true;
  }

private:
  QWidget* FWindow;
  std::function<void()> FCancel;
};

