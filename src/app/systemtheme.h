#pragma once
// The look applied to the whole application: light, dark, or as the desktop prefers. Qt 6.4
// cannot say what the desktop prefers (QStyleHints::colorScheme came with 6.5), so it is asked of
// the freedesktop settings portal over D-Bus (org.freedesktop.appearance color-scheme, which
// GNOME and KDE answer), and where there is no answer the platform's own palette tells.

#include "view/theme.h"

#include <QObject>
#include <QPalette>

#include <optional>

class QDBusVariant;

// The portal's color-scheme value: 1 prefers dark, 2 prefers light, anything else (0, no value)
// no preference.
std::optional<bool> PrefersDarkFromColorScheme(const QVariant& value);
// The desktop's preference as the settings portal tells it on the session bus; none where there
// is no bus, no portal, no preference or no answer within half a second.
std::optional<bool> PortalPrefersDark();
// Dark when the portal prefers dark; without its preference, when the platform's palette is.
bool SystemPrefersDark(std::optional<bool> portal, const QPalette& platformPalette);

// Applies the look: where the platform's own style and palette are already light or dark as
// wanted they are kept (with a readable selection), else the Fusion style with the program's
// light or dark palette takes their place. The first call remembers the platform's look; while
// the choice is to follow the system, a change of the desktop's preference applies it again.
// Widgets follow through the application's palette (QEvent::ApplicationPaletteChange).
void ApplyTheme(TTheme theme);
// The same with the portal's answer given instead of asked for.
void ApplyTheme(TTheme theme, std::optional<bool> portal);
// The look the user chose in the settings, as the program's start applies it before any window.
void ApplyStoredTheme();
// The look applied last is dark.
bool DarkThemeApplied();

// Follows the portal's SettingChanged signal.
class TColorSchemeFollower : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

public slots:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};
