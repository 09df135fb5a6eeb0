#include "app/appicons.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <algorithm>

// Outside any namespace: the resource of a static library has to be registered by hand.
static void RegisterIconResource() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(varnoque_icons);
    return true;
  }();
  Q_UNUSED(registered);
}

namespace {

// The sizes an icon names as its own; it renders any other size just as well.
constexpr int KIconSizes[] = {16, 24, 32, 48, 64};

QHash<QString, QIcon>& IconCache() {
  static QHash<QString, QIcon> cache;
  return cache;
}

// Pixmaps must not outlive the application object, so the cache empties when it goes.
void ClearIconCache() { IconCache().clear(); }

QString ResourcePath(const QString& name) { return QStringLiteral(":/icons/%1.svg").arg(name); }

// The pictures' outlines are dark slate, which a dark background would swallow: on a dark
// palette they are drawn in a light slate instead.
constexpr char KOutline[] = "#34495E";
constexpr char KOutlineOnDark[] = "#B8C4D0";

bool DarkBackground() {
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Text).lightness() > palette.color(QPalette::Base).lightness();
}

// Renders the picture afresh for every size in device pixels that is asked for, so that an icon
// is as sharp at a device pixel ratio of 1.25 or 1.5 as at 1 and 2: no smaller or larger
// rendering is ever scaled. The renderings are kept per size and mode.
class TSvgIconEngine : public QIconEngine {
public:
  explicit TSvgIconEngine(QString name) : FName(std::move(name)) {}

  QIconEngine* clone() const override { return new TSvgIconEngine(FName); }
  QString key() const override { return QStringLiteral("varnoque-svg"); }
  // The pictures are square.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : KIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  // The size is in device pixels.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QSize square = actualSize(size, mode, state);
    if (square.isEmpty()) return {};
    const bool dark = DarkBackground();
    const quint64 key = quint64(square.width()) << 8 | quint64(dark) << 4 | quint64(mode) << 1 | quint64(state);
    auto found = FRendered.constFind(key);
    if (found != FRendered.constEnd()) return *found;
    QPixmap rendered = QPixmap::fromImage(RenderAppIcon(FName, square.width(), dark));
    // Other modes (a disabled button's picture) are made from the normal one as the style makes them.
    if (mode != QIcon::Normal) rendered = QIcon(rendered).pixmap(square, 1.0, mode, state);
    return *FRendered.insert(key, rendered);
  }
  // QIcon asks with the size in device pixels already.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap rendered = pixmap(size, mode, state);
    rendered.setDevicePixelRatio(scale);
    return rendered;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
  }

private:
  QString FName;
  QHash<quint64, QPixmap> FRendered;
};

}  // namespace

const QStringList& AppIconNames() {
  static const QStringList names = {
      QStringLiteral("search"),
      QStringLiteral("dropdown"),
      QStringLiteral("arrow-up"),
      QStringLiteral("arrow-down"),
      QStringLiteral("first"),
      QStringLiteral("last"),
      QStringLiteral("copy-to-right"),
      QStringLiteral("copy-to-left"),
      QStringLiteral("copy-all-to-right"),
      QStringLiteral("copy-all-to-left"),
      QStringLiteral("undo2"),
      QStringLiteral("redo"),
      QStringLiteral("save1"),
      QStringLiteral("save2"),
      QStringLiteral("settings"),
      QStringLiteral("question-mark"),
      QStringLiteral("bubble"),
      QStringLiteral("varnoque"),
      QStringLiteral("update-icon"),
  };
  return names;
}

QImage RenderAppIcon(const QString& name, int size, bool onDark) {
  if (size < 1 || !AppIconNames().contains(name)) return {};
  RegisterIconResource();
  QFile file(ResourcePath(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray svg = file.readAll();
  if (onDark) svg.replace(KOutline, KOutlineOnDark);
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return image;
}

QIcon AppIcon(const QString& name) {
  if (!AppIconNames().contains(name)) return {};
  QHash<QString, QIcon>& cache = IconCache();
  auto found = cache.constFind(name);
  if (found != cache.constEnd()) return *found;
  if (cache.isEmpty()) qAddPostRoutine(ClearIconCache);
  return *cache.insert(name, QIcon(new TSvgIconEngine(name)));
}
