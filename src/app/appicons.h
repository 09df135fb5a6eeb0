#pragma once
// The program's own pictures (tool bar, speech bubble, application icon), drawn from SVGs that
// are compiled into the executable.

#include <QIcon>
#include <QImage>
#include <QStringList>

// Every picture name, in tool-bar order, followed by the speech bubble and the application icon.
const QStringList& AppIconNames();

// The named picture as an icon that renders the picture at the size in device pixels each use
// asks for (16, 24, 32, 48 and 64 pixels are its listed sizes), so it is crisp at any device pixel
// ratio; built once, then cached. An unknown name gives an empty icon. Needs the application
// object (pixmaps).
QIcon AppIcon(const QString& name);

// One square rendering of the named picture, transparent around it, for a light background or a
// dark one (the icons follow the application's palette); a null image for an unknown name or a
// size below 1.
QImage RenderAppIcon(const QString& name, int size, bool onDark = false);
