// The program entry end to end: the built program started with its update address at a test
// server reaches its main window when there is no notice to show, and within the check's
// deadline whatever the server does. The window is seen at work by the comparison it starts for
// the two paths on its command line.

#include "support/httptestserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const QByteArray kVersionPath = "/download/version/varnoque-version.html";
// The check's deadline of 2 s, and room for a loaded machine.
constexpr qint64 kWindowBoundMs = 2000 + 1500;

class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The window's comparison waits for an answer that never comes, so it shows no box.
    Server.Answer("/tika", THttpAnswer::Silence());
    for (const char* name : {"a.pdf", "b.pdf"}) {
      QFile file(FDir.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("%PDF");
    }
  }

  // Starts the program; true when its main window asked for a document's text.
  bool StartsItsWindow(const QString& updateAddress) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("APPDATA"), FDir.filePath(QStringLiteral("appdata")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("VARNOQUE_UPDATE_URL"), updateAddress);
    environment.insert(QStringLiteral("VARNOQUE_TIKA_URL"), Server.Url(QStringLiteral("/tika")).toString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"),
                  {FDir.filePath(QStringLiteral("a.pdf")), FDir.filePath(QStringLiteral("b.pdf"))});
    EXPECT_TRUE(process.waitForStarted());
    bool windowAtWork = false;
    for (int tries = 0; tries < 600 && !windowAtWork && process.state() == QProcess::Running; ++tries) {
      process.waitForFinished(50);
      windowAtWork = WindowAtWorkMs() > 0;
    }
    process.kill();
    process.waitForFinished();
    return windowAtWork;
  }

  // When the window's first request arrived; 0 when none did.
  qint64 WindowAtWorkMs() const {
    for (const THttpRequest& request : Server.Requests())
      if (request.Path == "/tika") return request.ArrivedMs;
    return 0;
  }

  QTemporaryDir FDir;
  THttpTestServer Server;
};

// Pages the maker did not sign, whatever they announce, lead to the window without a notice.
struct TPagesCase {
  const char* Name;
  std::function<QString(THttpTestServer& server, THttpTestServer& other)> Serve;  // the update address
};

void PrintTo(const TPagesCase& c, std::ostream* os) { *os << c.Name; }

class StartupPagesTest : public StartupTest, public ::testing::WithParamInterface<TPagesCase> {};

TEST_P(StartupPagesTest, GoOnToTheMainWindow) {
  THttpTestServer other;
  EXPECT_TRUE(StartsItsWindow(GetParam().Serve(Server, other)));
}

void UnsignedRequiredUpdate(THttpTestServer& server) {
  server.Answer(kVersionPath, THttpAnswer::Text("21/21"));
  server.Answer("/download/version/varnoque-changes.html", THttpAnswer::Text("- x"));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, StartupPagesTest,
    ::testing::Values(TPagesCase{"UnsignedRequiredUpdate",
                                 [](THttpTestServer& server, THttpTestServer&) {
                                   UnsignedRequiredUpdate(server);
                                   return server.Url().toString();
                                 }},
                      TPagesCase{"RedirectToAnotherServer",
                                 [](THttpTestServer& server, THttpTestServer& other) {
                                   UnsignedRequiredUpdate(other);
                                   server.Answer(kVersionPath,
                                                 THttpAnswer::Redirect(302, other.Url(QString::fromLatin1(kVersionPath))
                                                                                .toString()
                                                                                .toUtf8()));
                                   return server.Url().toString();
                                 }},
                      TPagesCase{"NoUpdateServer",
                                 [](THttpTestServer&, THttpTestServer&) {
                                   return QStringLiteral("http://127.0.0.1:%1").arg(THttpTestServer::UnusedPort());
                                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(StartupTest, AsksForTheVersionPageWithItsUserAgent) {
  UnsignedRequiredUpdate(Server);
  ASSERT_TRUE(StartsItsWindow(Server.Url().toString()));
  const QList<THttpRequest> requests = Server.Requests();
  ASSERT_GE(requests.size(), 2);
  EXPECT_EQ(requests[0].Path, kVersionPath);
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MyApp)");
}

// Whatever the update server does, the window appears within the check's deadline from its
// first request.
struct TSlowCase {
  const char* Name;
  QByteArray Path;
  THttpAnswer Answer;
};

void PrintTo(const TSlowCase& c, std::ostream* os) { *os << c.Name; }

class SlowUpdateServerTest : public StartupTest, public ::testing::WithParamInterface<TSlowCase> {};

TEST_P(SlowUpdateServerTest, DelaysTheWindowByTheDeadlineAtMost) {
  UnsignedRequiredUpdate(Server);
  Server.Answer(GetParam().Path, GetParam().Answer);
  ASSERT_TRUE(StartsItsWindow(Server.Url().toString()));
  const qint64 checkStartedMs = Server.Requests().first().ArrivedMs;
  EXPECT_LT(WindowAtWorkMs() - checkStartedMs, kWindowBoundMs);
}

INSTANTIATE_TEST_SUITE_P(Servers, SlowUpdateServerTest,
                         ::testing::Values(TSlowCase{"NeverAnswers", kVersionPath, THttpAnswer::Silence()},
                                           TSlowCase{"Trickles", kVersionPath,
                                                     THttpAnswer::Trickle("21/21\n" + QByteArray(100, ' '), 500)},
                                           TSlowCase{"SignatureNeverComes", kVersionPath + ".sig",
                                                     THttpAnswer::Silence()}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
