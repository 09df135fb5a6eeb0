/*
 * Applies the chosen theme (light, dark or following the system) to the whole application. The
 * first call records the platform's own style and palette; each call then keeps that look when it
 * already matches the wanted darkness, or switches to Fusion with the program's dark or light
 * palette. For the system theme the desktop portal's color-scheme setting is read over the session
 * bus, and the platform palette decides when there is no answer. A follower connected to the
 * portal's SettingChanged signal applies the system theme again when the scheme changes. All calls
 * share one function-local static state.
 */
#include "app/systemtheme.h"

#include "settings/keystoresettings.h"
#include "view/boundarystyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>

namespace {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr auto kAppearanceGroup = "org.freedesktop.appearance";
constexpr auto kColorSchemeKey = "color-scheme";
// The blocking Read waits at most this long, so a portal that does not answer delays the theme by
// half a second at most.
constexpr int kPortalTimeoutMs = 500;

// The platform's look as the application had it before any theme was applied.
struct TPlatformLook {
  // Set by the first ApplyTheme and never cleared, so later calls compare against the look from
  // before any theme, not one they applied themselves.
  bool Taken = false;
  QString Style;
  QPalette Palette;
};

struct TThemeState {
  TPlatformLook Platform;
  TTheme Theme = thSystem;
  bool Dark = false;
  // Created once, with qApp as parent; null until a session bus was found.
  TColorSchemeFollower* Follower = nullptr;
};

TThemeState& State() {
  static TThemeState state;
  return state;
}

// A session bus to ask: none without an address and without the user's bus socket, so that no
// bus is started just to ask this.
bool HasSessionBus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

void FollowPortal(TThemeState& state) {
  if (state.Follower || !HasSessionBus()) return;
  state.Follower = new TColorSchemeFollower(qApp);
  QDBusConnection::sessionBus().connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                        QString::fromLatin1(kSettingsInterface), QStringLiteral("SettingChanged"),
                                        state.Follower, SLOT(SettingChanged(QString, QString, QDBusVariant)));
}

// The style's own name, under the style that draws the boundaries.
QString StyleName(QStyle* style) {
  const auto* boundaries = dynamic_cast<TBoundaryStyle*>(style);
  return (boundaries ? boundaries->baseStyle() : style)->name();
}

// The named style, its check boxes, radio buttons and focus frames drawn with boundaries that
// stand out in either look.
void UseStyle(const QString& name) {
  QStyle* present = QApplication::style();
  // Applying the same style again keeps the present style object instead of replacing it; names
  // are compared case-insensitively.
  if (dynamic_cast<TBoundaryStyle*>(present) && StyleName(present).compare(name, Qt::CaseInsensitive) == 0) return;
  QStyle* base = QStyleFactory::create(name);
  // A style name the factory does not know falls back to Fusion.
  if (!base) base = QStyleFactory::create(QStringLiteral("Fusion"));
  QApplication::setStyle(new TBoundaryStyle(base));
}

}  // namespace

std::optional<bool> PrefersDarkFromColorScheme(const QVariant& value) {
  QVariant inner = value;
  // The portal's Read answers with a variant inside a variant.
  while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) inner = qvariant_cast<QDBusVariant>(inner).variant();
  bool ok = false;
  const uint scheme = inner.toUInt(&ok);
  // 1 means dark and 2 light; 0 (no preference) or an unreadable value gives no answer, so the
  // caller falls back to the palette.
  if (!ok || (scheme != 1 && scheme != 2)) return std::nullopt;
  return scheme == 1;
}

std::optional<bool> PortalPrefersDark() {
  if (!HasSessionBus()) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage read = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                                     QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
  read << QString::fromLatin1(kAppearanceGroup) << QString::fromLatin1(kColorSchemeKey);
  // An error reply, a timeout or an empty reply gives no answer.
  const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return PrefersDarkFromColorScheme(reply.arguments().constFirst());
}

bool SystemPrefersDark(std::optional<bool> portal, const QPalette& platformPalette) {
  return portal.value_or(IsDarkPalette(platformPalette));
}

void ApplyTheme(TTheme theme) { ApplyTheme(theme, theme == thSystem ? PortalPrefersDark() : std::nullopt); }

void ApplyTheme(TTheme theme, std::optional<bool> portal) {
  TThemeState& state = State();
  TPlatformLook& platform = state.Platform;
  if (!platform.Taken) {
    platform = {true, StyleName(QApplication::style()), QApplication::palette()};
    FollowPortal(state);
  }
  state.Theme = theme;
  // Example: a light platform palette with thDark gives Dark true, which differs from the
  // platform, so the else branch sets Fusion with DarkPalette; thLight on the same platform keeps
  // the platform style.
  state.Dark = theme == thDark || (theme == thSystem && SystemPrefersDark(portal, platform.Palette));
  if (IsDarkPalette(platform.Palette) == state.Dark) {
    UseStyle(platform.Style);
    QApplication::setPalette(WithReadableSelection(platform.Palette));
  } else {
    UseStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(state.Dark ? DarkPalette() : LightPalette());
  }
}

void ApplyStoredTheme() { ApplyTheme(StoredTheme()); }

bool DarkThemeApplied() { return State().Dark; }

void TColorSchemeFollower::SettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
  if (group != QLatin1String(kAppearanceGroup) || key != QLatin1String(kColorSchemeKey)) return;
  // Only the system theme follows the desktop; with thLight or thDark chosen, a change of scheme
  // leaves the look as it is.
  if (State().Theme == thSystem) ApplyTheme(thSystem, PrefersDarkFromColorScheme(QVariant::fromValue(value)));
}
