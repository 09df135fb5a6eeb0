#pragma once
// Access keys for the menus and the dialogs of a window, in whatever language they are shown.

#include <QList>

class QAction;
class QWidget;

// Every entry of the menu, and of the menus in it, gets an access key of its own (a menu bar's
// actions are its menus).
void GiveAccessKeys(const QList<QAction*>& entries);
// Every shown button, check box and labelled field of the dialog gets an access key of its own;
// a key a text already carries (the "&OK" of a standard button) stays, and no other takes it.
void GiveAccessKeys(QWidget* dialog);
