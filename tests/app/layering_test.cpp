// The shape of the source tree: every subsystem includes only its own headers and those of the
// subsystems below it, no files include each other in a circle, and the pure subsystems use no
// widget or GUI header.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Lower ranks are nearer the engine; a file may include headers of its own subsystem and of
// lower ranks only.
const QHash<QString, int> kRank{{"common", 0},  {"diff", 1},      {"i18n", 2},  {"text", 3},  {"readers", 3},
                                {"folders", 4}, {"extract", 4},   {"merge", 4}, {"workspace", 5}, {"view", 6}, {"report", 6}, {"syntax", 1},
                                {"mergeview", 7},
                                {"settings", 7}, {"update", 7},   {"textview", 7}, {"folderview", 7}, {"app", 8}};
// Subsystems that use Qt Core at most.
const QSet<QString> kPure{"diff", "i18n", "text", "readers", "folders", "extract", "merge", "workspace", "report", "syntax"};

QString SourceRoot() { return QStringLiteral(VARNOQUE_SOURCE_DIR "/src"); }

struct TSourceFile {
  QString Path;              // relative to src/, e.g. "workspace/workspace.cpp"
  QStringList Includes;      // project headers, relative to src/
  QStringList SystemHeaders; // the names inside <...>
};

QList<TSourceFile> ReadSources() {
  static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                          QRegularExpression::MultilineOption);
  QList<TSourceFile> files;
  QDirIterator it(SourceRoot(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    TSourceFile source{QDir(SourceRoot()).relativeFilePath(path), {}, {}};
    const QString text = QString::fromUtf8(file.readAll());
    for (auto match = include.globalMatch(text); match.hasNext();) {
      const auto m = match.next();
      (m.captured(1) == QLatin1String("<") ? source.SystemHeaders : source.Includes).append(m.captured(2));
    }
    files.append(source);
  }
  return files;
}

QString SubsystemOf(const QString& relativePath) { return relativePath.section(QLatin1Char('/'), 0, 0); }

// The header names of a Qt module, e.g. QWidget for QtWidgets.
QSet<QString> QtModuleHeaders(const char* includeDirs, const QString& module) {
  QSet<QString> headers;
  for (const QString& dir : QString::fromLatin1(includeDirs).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (!dir.endsWith(module)) continue;
    for (const QString& name : QDir(dir).entryList(QDir::Files))
      if (!name.contains(QLatin1Char('.'))) headers.insert(name);
  }
  return headers;
}

TEST(LayeringTest, EveryFileIsInAKnownSubsystem) {
  for (const TSourceFile& file : ReadSources())
    EXPECT_TRUE(kRank.contains(SubsystemOf(file.Path))) << file.Path.toStdString();
}

TEST(LayeringTest, NoIncludePointsUpwardOrSideways) {
  for (const TSourceFile& file : ReadSources()) {
    const QString own = SubsystemOf(file.Path);
    for (const QString& header : file.Includes) {
      const QString target = SubsystemOf(header);
      if (!kRank.contains(target) || target == own) continue;
      EXPECT_LT(kRank.value(target), kRank.value(own))
          << file.Path.toStdString() << " includes " << header.toStdString();
    }
  }
}

TEST(LayeringTest, NoFilesIncludeEachOtherInACircle) {
  QHash<QString, QStringList> edges;
  for (const TSourceFile& file : ReadSources()) edges[file.Path] = file.Includes;
  // Depth-first search; a header reached again while still on the path closes a circle.
  QHash<QString, int> state;  // 1 on the path, 2 done
  QStringList path;
  std::function<void(const QString&)> visit = [&](const QString& node) {
    state[node] = 1;
    path.append(node);
    for (const QString& next : edges.value(node)) {
      if (state.value(next) == 1)
        ADD_FAILURE() << "include circle: " << path.mid(path.indexOf(next)).join(" -> ").toStdString() << " -> "
                      << next.toStdString();
      else if (state.value(next) == 0 && edges.contains(next))
        visit(next);
    }
    path.removeLast();
    state[node] = 2;
  };
  for (auto it = edges.cbegin(); it != edges.cend(); ++it)
    if (state.value(it.key()) == 0) visit(it.key());
}

TEST(LayeringTest, ThePureSubsystemsUseNoWidgetOrGuiHeader) {
  const QSet<QString> widgets = QtModuleHeaders(VARNOQUE_QT_INCLUDES, QStringLiteral("QtWidgets"));
  const QSet<QString> gui = QtModuleHeaders(VARNOQUE_QT_INCLUDES, QStringLiteral("QtGui"));
  ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget")));
  ASSERT_TRUE(gui.contains(QStringLiteral("QFont")));
  for (const TSourceFile& file : ReadSources()) {
    if (!kPure.contains(SubsystemOf(file.Path))) continue;
    for (const QString& header : file.SystemHeaders)
      EXPECT_FALSE(widgets.contains(header) || gui.contains(header))
          << file.Path.toStdString() << " includes <" << header.toStdString() << ">";
  }
}

}  // namespace
