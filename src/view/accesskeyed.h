#pragma once
// Access keys for the menus of a window, in whatever language they are shown.

#include <QList>

class QAction;

// Every entry of the menu, and of the menus in it, gets an access key of its own (a menu bar's
// actions are its menus).
void GiveAccessKeys(const QList<QAction*>& entries);
