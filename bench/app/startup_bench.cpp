// The program's start-up time against update servers that misbehave: from the start of
// `varnoque a.pdf b.pdf` to the first request its main window sends (the comparison of the two
// documents, to a Tika stand-in), with the update check turned off, with no update server, with
// one that never answers and with one that sends a byte every half second. Prints medians of
// RUNS starts (default 3) in milliseconds; run it with QT_QPA_PLATFORM=offscreen.
//   bench_startup [RUNS]

#include "support/httptestserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct TServerKind {
  const char* Name;
  std::function<QString(THttpTestServer& server)> Address;  // the update address to use
  bool CheckOff = false;
};

// Milliseconds from the start to the window's first request; -1 when none came.
qint64 StartUp(const TServerKind& kind, const QTemporaryDir& folder) {
  THttpTestServer tika;
  tika.Answer("/tika", THttpAnswer::Silence());
  THttpTestServer update;
  const QString config = folder.filePath(QStringLiteral("config"));
  QDir(config).removeRecursively();
  if (kind.CheckOff) {
    QDir().mkpath(config + QStringLiteral("/Varnoque"));
    QFile conf(config + QStringLiteral("/Varnoque/Varnoque.conf"));
    if (conf.open(QIODevice::WriteOnly)) conf.write("[General]\nCheckForUpdatesAtStart=false\n");
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("APPDATA"), folder.filePath(QStringLiteral("appdata")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("VARNOQUE_UPDATE_URL"), kind.Address(update));
  environment.insert(QStringLiteral("VARNOQUE_TIKA_URL"), tika.Url(QStringLiteral("/tika")).toString());
  process.setProcessEnvironment(environment);
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/varnoque"),
                {folder.filePath(QStringLiteral("a.pdf")), folder.filePath(QStringLiteral("b.pdf"))});
  qint64 elapsed = -1;
  for (int tries = 0; tries < 400 && elapsed < 0 && process.state() != QProcess::NotRunning; ++tries) {
    process.waitForFinished(25);
    const QList<THttpRequest> requests = tika.Requests();
    if (!requests.isEmpty()) elapsed = requests.first().ArrivedMs - started;
  }
  process.kill();
  process.waitForFinished();
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  QTemporaryDir folder;
  for (const char* name : {"a.pdf", "b.pdf"}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly)) file.write("%PDF");
  }
  const TServerKind kinds[] = {
      {"update check turned off", [](THttpTestServer& s) { return s.Url().toString(); }, true},
      {"no update server (connection refused)",
       [](THttpTestServer&) { return QStringLiteral("http://127.0.0.1:%1").arg(THttpTestServer::UnusedPort()); }},
      {"a server that never answers",
       [](THttpTestServer& s) {
         s.Answer("/download/version/varnoque-version.html", THttpAnswer::Silence());
         return s.Url().toString();
       }},
      {"a server that sends a byte every 500 ms",
       [](THttpTestServer& s) {
         s.Answer("/download/version/varnoque-version.html",
                  THttpAnswer::Trickle("21/21\n" + QByteArray(100, ' '), 500));
         return s.Url().toString();
       }},
  };
  std::printf("start-up to the main window's first request, median of %d runs\n", runs);
  for (const TServerKind& kind : kinds) {
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) times.append(StartUp(kind, folder));
    std::sort(times.begin(), times.end());
    std::printf("  %-42s %6lld ms\n", kind.Name, times[times.size() / 2]);
  }
  return 0;
}
