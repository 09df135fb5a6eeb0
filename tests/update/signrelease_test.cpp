// The release signing script of packaging/ with a key of the test's own: the version check
// believes what it signed and takes the installer's digest from it.

#include "support/httptestserver.h"
#include "support/testsigning.h"
#include "update/versioncheck.h"
#include "update/versionpage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Write lays out a release tree in a temporary directory, Sign runs the packaging script on it,
// and Read fetches what the script left there.
class SignReleaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skips rather than fails, since without openssl the script cannot sign at all.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
      GTEST_SKIP() << "the openssl command, which the script signs with, is not installed";
  }

  QString Write(const QString& name, const QByteArray& content) {
    const QString path = FRelease.filePath(name);
    // Release paths are nested, so missing parent directories are made first; the QFile closes,
    // and so flushes, when it is destroyed on return.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  QByteArray Read(const QString& name) {
    QFile file(FRelease.filePath(name));
    // A file that cannot be opened reads as empty, so missing output just compares unequal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  int Sign() {
    QProcess script;
    // The arguments are the private key file, then the release root.
    script.start(QStringLiteral(VARNOQUE_SOURCE_DIR "/packaging/sign-release.sh"), {FKeyFile, FRelease.path()});
    EXPECT_TRUE(script.waitForFinished(30000));
    // Standard output and error are joined so that a failed assertion can print both.
    Output = script.readAllStandardOutput() + script.readAllStandardError();
    return script.exitCode();
  }

  TTestSigningKey Key;
  QTemporaryDir FRelease;
  // FRelease is declared before this member, so it already exists when this initializer uses it;
  // the key file is deleted along with the directory.
  QString FKeyFile = FRelease.filePath(QStringLiteral("private.pem"));
  QByteArray Output;
};

TEST_F(SignReleaseTest, TheCheckBelievesWhatTheScriptSigned) {
  QFile key(FKeyFile);
  ASSERT_TRUE(key.open(QIODevice::WriteOnly));
  key.write(Key.PrivateKeyPem());
  key.close();
  // A stale digest line with CRLF endings; the exact page comparison below shows the script
  // rewrites it.
  Write(QStringLiteral("download/version/varnoque-version.html"), "21/20\r\nan old digest line\r\n");
  Write(QStringLiteral("download/version/varnoque-changes.html"), "- faster\n");
  Write(QStringLiteral("download/varnoque.exe"), "MZ the installer");
  ASSERT_EQ(Sign(), 0) << Output.toStdString();
  // The script prints the public key in hex, so this confirms it signed with the test key.
  EXPECT_TRUE(Output.contains(Key.PublicKey().toHex())) << Output.toStdString();
  // The page says when it was signed: now.
  const QByteArray page = Read(QStringLiteral("download/version/varnoque-version.html"));
  const std::optional<QDateTime> issued = IssuedAt(DecodePageLines(page));
  ASSERT_TRUE(issued.has_value()) << page.toStdString();
  EXPECT_LE(std::abs(issued->secsTo(QDateTime::currentDateTimeUtc())), 60);
  EXPECT_EQ(page, VersionPageFor("21/20", "- faster\n", "MZ the installer", *issued));

  THttpTestServer server;
  for (const char* name : {"/download/version/varnoque-version.html", "/download/version/varnoque-version.html.sig",
                           "/download/version/varnoque-changes.html"})
    server.Answer(name, THttpAnswer::Text(Read(QString::fromLatin1(name).mid(1))));
  qputenv("VARNOQUE_UPDATE_URL", server.Url().toString().toUtf8());
  // The notice is global, so it is cleared before the check and again at the end, keeping other
  // tests from seeing a stale digest.
  UpdateNotice() = TUpdateNotice();
  // The check trusts the test key's public half rather than the built-in release key.
  TVersionCheck check(Key.PublicKey());
  QSignalSpy finished(&check, &TVersionCheck::Finished);
  check.Start();
  ASSERT_TRUE(finished.wait(10000));
  qunsetenv("VARNOQUE_UPDATE_URL");
  // Finished's first argument is true when the page was accepted; Refusal explains a rejection.
  EXPECT_TRUE(finished.first().first().toBool()) << check.Refusal().toStdString();
  EXPECT_EQ(UpdateNotice().InstallerDigest, Sha256("MZ the installer"));
  UpdateNotice() = TUpdateNotice();
}

TEST_F(SignReleaseTest, AMissingFileSignsNothing) {
  Write(QStringLiteral("download/version/varnoque-version.html"), "21/20\n");
  // The changes page and installer are missing, so the script must exit with 2 and leave no .sig
  // behind.
  EXPECT_EQ(Sign(), 2);
  EXPECT_FALSE(QFile::exists(FRelease.filePath(QStringLiteral("download/version/varnoque-version.html.sig"))));
}

}  // namespace
