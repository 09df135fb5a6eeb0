// The start-up version check against the test server: the requests, the three outcomes, every
// failure that must end in no notice, the signature that the pages must carry, and the deadline
// that holds whatever the server does.

#include "support/httptestserver.h"
#include "support/testsigning.h"
#include "update/versioncheck.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// The three paths the check requests, relative to the base address that SetUp points at this
// test's server. AsksForThePageItsSignatureAndTheChangesWithItsUserAgent expects them requested in
// this order.
const QByteArray kVersionPath = "/download/version/varnoque-version.html";
const QByteArray kSignaturePath = "/download/version/varnoque-version.html.sig";
const QByteArray kChangesPath = "/download/version/varnoque-changes.html";
// The separator the notice puts between its first sentence and the changes, as in "The new version
// 2.1 is available" + kTail + "- x\r\n".
const QString kTail = QStringLiteral("\r\n\r\nWhat's new:\r\n");
// The installer bytes whose SHA-256 each published version page names; an accepted check copies
// that digest into UpdateNotice().InstallerDigest.
const QByteArray kInstaller = "MZ the installer";
// The deadline, and room for a loaded machine to notice it.
constexpr int kDecisionBoundMs = kVersionCheckDeadlineMs + 1500;

// Each test gets its own signing key and test server. Publish or Server.Answer sets what the
// server says, then Check runs one TVersionCheck to its decision and keeps its refusal and status
// line for the assertions.
class VersionCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    // UpdateNotice() is shared and outlives a check, so it is reset before and after each test;
    // otherwise a notice left by one test could satisfy or fail the next one's expectations.
    UpdateNotice() = TUpdateNotice();
    // Points the check's base address at this test's server; UpdateAddressTest shows how
    // UpdateAddress reads this variable.
    qputenv("VARNOQUE_UPDATE_URL", Server.Url().toString().toUtf8());
  }
  void TearDown() override {
    qunsetenv("VARNOQUE_UPDATE_URL");
    UpdateNotice() = TUpdateNotice();
  }

  // The release as the maker publishes it: the version page names the digests of the changes
  // page and of the installer, and its signature lies beside it.
  void Publish(const QByteArray& firstLines, const QByteArray& changes, const QDateTime& issued = {}) {
    // VersionPageFor builds the page that names the digests; a null issue time is passed on as it
    // stands.
    PublishPage(VersionPageFor(firstLines, changes, kInstaller, issued), changes);
  }
  void PublishPage(const QByteArray& page, const QByteArray& changes) {
    Server.Answer(kVersionPath, THttpAnswer::Text(page));
    // The signature covers the exact page bytes served just above, so replacing either answer
    // later breaks verification.
    Server.Answer(kSignaturePath, THttpAnswer::Text(Key.SignatureFile(page)));
    Server.Answer(kChangesPath, THttpAnswer::Text(changes));
  }

  // Runs the check to its decision, which comes within the deadline whatever the server does;
  // ElapsedMs tells how long it took.
  bool Check() {
    // The check verifies against this test's public key, which is what lets the forgery cases be
    // told apart from the maker's pages.
    TVersionCheck check(Key.PublicKey());
    QSignalSpy finished(&check, &TVersionCheck::Finished);
    QElapsedTimer clock;
    clock.start();
    check.Start();
    // 30 s is far above the bound checked below, so a hang shows as this failure rather than a
    // stuck test run.
    EXPECT_TRUE(finished.wait(30000)) << "the check never decided";
    ElapsedMs = clock.elapsed();
    // Checked in every test, not only the slow-server ones.
    EXPECT_LT(ElapsedMs, kDecisionBoundMs);
    Refusal = check.Refusal();
    StaleNote = check.StaleNote();
    // The Finished argument tells whether a notice was produced; if the signal never came the
    // result is false.
    return !finished.isEmpty() && finished.first().first().toBool();
  }

  void ExpectNoNotice() {
    EXPECT_FALSE(Check());
    // Both parts of the shared notice must stay empty, not only the return value.
    EXPECT_FALSE(UpdateNotice().UpdateRequired);
    EXPECT_TRUE(UpdateNotice().UpdateMessage.isEmpty());
  }

  // Requests come back in the order the server received them.
  QList<QByteArray> RequestedPaths() const {
    QList<QByteArray> paths;
    for (const THttpRequest& request : Server.Requests()) paths.append(request.Path);
    return paths;
  }

  TTestSigningKey Key;
  THttpTestServer Server;
  qint64 ElapsedMs = 0;
  QString Refusal;
  QString StaleNote;
};

// A signed page is only as good as it is fresh: an old page replayed by the server, one older
// than the newest seen, or one without its issue time, shows nothing and leaves a status line.
struct TFreshnessCase {
  const char* Name;
  qint64 NewestSeenDaysAgo;  // -1: none seen yet
  qint64 IssuedDaysAgo;      // -1: the page carries no issue time
  bool Notice;
  const char* Note;          // the status line, or empty
};

void PrintTo(const TFreshnessCase& c, std::ostream* os) { *os << c.Name; }

class VersionPageFreshnessTest : public VersionCheckTest, public ::testing::WithParamInterface<TFreshnessCase> {};

TEST_P(VersionPageFreshnessTest, OldPagesAreRefused) {
  const TFreshnessCase& c = GetParam();
  // Every time in a case is a whole number of days before this one instant, a minute behind the
  // clock.
  const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-60);
  // A negative count stores a null time, which the cases use for "no page seen yet".
  SetNewestVersionPageSeen(c.NewestSeenDaysAgo < 0 ? QDateTime() : now.addDays(-c.NewestSeenDaysAgo));
  // Read back after storing, so that a refused page can be shown to leave the stored value exactly
  // as it was.
  const QDateTime newestBefore = NewestVersionPageSeen();
  // Cutting the second line out of a normal page keeps the rest intact, and the page is then
  // signed as it stands; the ASSERT guards the assumption that the cut line held the issue time.
  if (c.IssuedDaysAgo < 0) {
    QList<QByteArray> lines = VersionPageFor("21/20", "- x", kInstaller).split('\n');
    lines.removeAt(1);  // the issue time, below the version line
    const QByteArray page = lines.join('\n');
    ASSERT_FALSE(page.contains("issued"));
    PublishPage(page, "- x");
  } else {
    Publish("21/20", "- x", now.addDays(-c.IssuedDaysAgo));
  }
  // On a mismatch the refusal text shows why the check decided as it did.
  EXPECT_EQ(Check(), c.Notice) << Refusal.toStdString();
  EXPECT_EQ(StaleNote.toStdString(), c.Note);
  // A notice and a refusal never come together: accepted cases leave the refusal empty, refused
  // ones fill it, even WithoutAnIssueTime whose status line stays empty.
  EXPECT_EQ(Refusal.isEmpty(), c.Notice);
  // The page names whole seconds.
  if (c.Notice)
    EXPECT_EQ(NewestVersionPageSeen().toString(Qt::ISODate), now.addDays(-c.IssuedDaysAgo).toString(Qt::ISODate))
        << "kept as the newest seen";
  else EXPECT_EQ(NewestVersionPageSeen(), newestBefore);
  // TearDown does not touch the newest-seen time, so it is cleared here before the next case.
  SetNewestVersionPageSeen(QDateTime());
}

const char* const kOlderNote = "The update check was refused: the server's version page is older than one seen before.";
const char* const kTooOldNote = "The update check was refused: the server's version page is more than 90 days old.";

// Traced: TheNewestSeenAgain has both times 3 days back, so an equal time is accepted;
// OlderThanTheNewestSeen serves a page 10 days old against one seen 3 days ago and gets
// kOlderNote; 91 days is past the 90 in kTooOldNote.
INSTANTIATE_TEST_SUITE_P(
    Pages, VersionPageFreshnessTest,
    ::testing::Values(TFreshnessCase{"FirstPageSeen", -1, 3, true, ""},
                      TFreshnessCase{"NewerThanTheNewestSeen", 10, 3, true, ""},
                      TFreshnessCase{"TheNewestSeenAgain", 3, 3, true, ""},
                      TFreshnessCase{"OlderThanTheNewestSeen", 3, 10, false, kOlderNote},
                      TFreshnessCase{"OlderThanNinetyDays", -1, 91, false, kTooOldNote},
                      TFreshnessCase{"WithoutAnIssueTime", -1, -1, false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// One published version line and changes page, whether a notice comes, whether it is required, and
// its full text.
struct TOutcomeCase {
  const char* Name;
  QByteArray VersionLines;
  QByteArray ChangesPage;
  bool Notice;
  bool Required;
  QString Message;
};

void PrintTo(const TOutcomeCase& c, std::ostream* os) { *os << c.Name; }

class VersionOutcomeTest : public VersionCheckTest, public ::testing::WithParamInterface<TOutcomeCase> {};

TEST_P(VersionOutcomeTest, FollowsTheVersionLine) {
  Publish(GetParam().VersionLines, GetParam().ChangesPage);
  EXPECT_EQ(Check(), GetParam().Notice);
  EXPECT_EQ(UpdateNotice().UpdateRequired, GetParam().Required);
  EXPECT_EQ(UpdateNotice().UpdateMessage, GetParam().Message);
  // The installer digest is the SHA-256 of kInstaller whenever there is a notice, and empty
  // otherwise.
  EXPECT_EQ(UpdateNotice().InstallerDigest, GetParam().Notice ? Sha256(kInstaller) : QByteArray());
  // Malformed version lines give no notice but no refusal either; every case here is correctly
  // signed and fresh.
  EXPECT_TRUE(Refusal.isEmpty()) << Refusal.toStdString();
}

const QString kOptional21 = QStringLiteral("The new version 2.1 is available");
// The required-update text with the display version filled in, e.g. Required("2.1").
QString Required(const char* version) {
  return QStringLiteral("This version of the software is out of date. You must download the current version %1 "
                        "to continue using the software.")
      .arg(QLatin1String(version));
}

// Traced: "21/20" gives an optional 2.1 and "21/21" a required one; "19/25" is still required and
// names 1.9. Only the first line counts, so "ignored/line" is dropped. Each kept change line ends
// in "\r\n"; zero-length lines are dropped but "   " stays. "105" shows as 10.5 after the byte
// order mark is skipped.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, VersionOutcomeTest,
    ::testing::Values(
        TOutcomeCase{"Current", "20/20", "- a", false, false, ""},
        TOutcomeCase{"Optional", "21/20\r\nignored/line\r\n", "- faster\r\n- safer\r\n", true, false,
                     kOptional21 + kTail + "- faster\r\n- safer\r\n"},
        TOutcomeCase{"Required", "21/21", "- fix", true, true, Required("2.1") + kTail + "- fix\r\n"},
        TOutcomeCase{"RequiredEvenWhenNotNewer", "19/25\n", "x", true, true, Required("1.9") + kTail + "x\r\n"},
        TOutcomeCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" "105/20", "", true, false,
                     QStringLiteral("The new version 10.5 is available") + kTail},
        TOutcomeCase{"EmptyLinesGoBlankLinesStay", "21/20", "\r\n- one\r\n\r\n   \r\n\n- two\n\n", true, false,
                     kOptional21 + kTail + "- one\r\n   \r\n- two\r\n"},
        TOutcomeCase{"EmptyChangesPage", "21/20", "", true, false, kOptional21 + kTail},
        TOutcomeCase{"NoSlash", "21", "x", false, false, ""},
        TOutcomeCase{"NotAnInteger", "2x/20", "x", false, false, ""},
        TOutcomeCase{"EmptyFirstLine", "\n21/20", "x", false, false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VersionCheckTest, AsksForThePageItsSignatureAndTheChangesWithItsUserAgent) {
  Publish("21/20", "- x");
  ASSERT_TRUE(Check());
  // The version page, then its signature, then the changes page.
  EXPECT_EQ(RequestedPaths(), QList<QByteArray>({kVersionPath, kSignaturePath, kChangesPath}));
  for (const THttpRequest& request : Server.Requests()) {
    EXPECT_EQ(request.Method, "GET");
    // Every request is a bodiless GET with this fixed User-Agent.
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MyApp)");
    EXPECT_TRUE(request.Body.isEmpty());
  }
}

// An empty version page ends the check before its signature or the changes are requested.
TEST_F(VersionCheckTest, AnEmptyVersionPageAsksForNothingMore) {
  Server.Answer(kVersionPath, THttpAnswer::Text(""));
  ExpectNoNotice();
  EXPECT_EQ(RequestedPaths(), QList<QByteArray>({kVersionPath}));
}

// The changes page is fetched last; a 404 there withdraws even a required notice.
TEST_F(VersionCheckTest, AFailingChangesPageCancelsTheNotice) {
  Publish("21/21", "- x");
  Server.Answer(kChangesPath, THttpAnswer::Text("gone", 404, "Not Found"));
  ExpectNoNotice();
  // Exactly three requests, so the failed changes page is not asked for again.
  EXPECT_EQ(Server.Requests().size(), 3);
}

TEST_F(VersionCheckTest, AFailingVersionPageMeansNoNotice) {
  Server.Answer(kVersionPath, THttpAnswer::Text("21/21", 500, "Internal Server Error"));
  ExpectNoNotice();
}

// The connection is reset after 4 bytes of the body with no wait, so the check holds only part of
// the page and must not show it.
TEST_F(VersionCheckTest, AChangesPageCutShortMeansNoNotice) {
  Publish("21/21", "- one\r\n- two\r\n");
  THttpAnswer cut = THttpAnswer::Text("- one\r\n- two\r\n");
  cut.StallAfter = 4;
  cut.StallMs = 0;
  cut.Ending = heReset;
  Server.Answer(kChangesPath, cut);
  ExpectNoNotice();
}

TEST_F(VersionCheckTest, AChangesPageTooLargeToBeOneMeansNoNotice) {
  Publish("21/21", "- x");
  // 3 << 20 is 3,145,728 bytes of 'x', and no notice may result.
  Server.Answer(kChangesPath, THttpAnswer::Text(QByteArray(3 << 20, 'x')));
  ExpectNoNotice();
}

TEST_F(VersionCheckTest, NoServerAtAll) {
  // A port with nothing listening, so every connection fails.
  qputenv("VARNOQUE_UPDATE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(THttpTestServer::UnusedPort()));
  ExpectNoNotice();
}

// Pages that someone other than the maker wrote, or changed: no notice, and the refusal is named.
struct TForgeryCase {
  const char* Name;
  // Runs after the normal Publish and overwrites one or more of its answers.
  std::function<void(THttpTestServer&, const TTestSigningKey&)> Forge;
};

void PrintTo(const TForgeryCase& c, std::ostream* os) { *os << c.Name; }

class ForgedPagesTest : public VersionCheckTest, public ::testing::WithParamInterface<TForgeryCase> {};

TEST_P(ForgedPagesTest, AreRefused) {
  // A valid required release first, so that only the forged answer can explain the refusal.
  Publish("21/21", "- the maker's changes");
  GetParam().Forge(Server, Key);
  ExpectNoNotice();
  EXPECT_FALSE(Refusal.isEmpty());
}

// A required 22/22 page naming the real changes page and installer; whether its signature matches
// depends on the case.
QByteArray RequiredPage() { return VersionPageFor("22/22", "- the maker's changes", kInstaller); }

INSTANTIATE_TEST_SUITE_P(
    Forgeries, ForgedPagesTest,
    ::testing::Values(
        TForgeryCase{"Unsigned",
                     [](THttpTestServer& server, const TTestSigningKey&) {
                       // The signature file is missing.
                       server.Answer(kSignaturePath, THttpAnswer::Text("Not Found", 404, "Not Found"));
                     }},
        TForgeryCase{"SignedWithAnotherKey",
                     [](THttpTestServer& server, const TTestSigningKey&) {
                       // A fresh key: its signature is well formed but does not match
                       // Key.PublicKey().
                       const TTestSigningKey stranger;
                       server.Answer(kVersionPath, THttpAnswer::Text(RequiredPage()));
                       server.Answer(kSignaturePath, THttpAnswer::Text(stranger.SignatureFile(RequiredPage())));
                     }},
        TForgeryCase{"ChangedAfterSigning",
                     [](THttpTestServer& server, const TTestSigningKey& key) {
                       server.Answer(kVersionPath, THttpAnswer::Text(RequiredPage()));
                       // The signature covers a 21/20 page while a 22/22 page is served.
                       const QByteArray signedPage = VersionPageFor("21/20", "- the maker's changes", kInstaller);
                       server.Answer(kSignaturePath, THttpAnswer::Text(key.SignatureFile(signedPage)));
                     }},
        TForgeryCase{"SignatureNotBase64",
                     [](THttpTestServer& server, const TTestSigningKey&) {
                       // None of these characters belongs to the Base64 alphabet.
                       server.Answer(kSignaturePath, THttpAnswer::Text(QByteArray(88, '!')));
                     }},
        TForgeryCase{"SignatureCutShort",
                     [](THttpTestServer& server, const TTestSigningKey& key) {
                       // The first 48 bytes of a genuine signature, correctly Base64 encoded.
                       server.Answer(kSignaturePath, THttpAnswer::Text(key.Sign(RequiredPage()).left(48).toBase64()));
                     }},
        TForgeryCase{"ChangesPageReplaced",
                     [](THttpTestServer& server, const TTestSigningKey&) {
                       // The version page stays signed, but this page no longer matches the digest
                       // it names.
                       server.Answer(kChangesPath, THttpAnswer::Text("- call this number for support"));
                     }},
        TForgeryCase{"ChangesPageNotNamed",
                     [](THttpTestServer& server, const TTestSigningKey& key) {
                       // A signed page holding only the version line names no digest for the
                       // changes page, so the changes cannot be checked.
                       const QByteArray page = "22/22\n";
                       server.Answer(kVersionPath, THttpAnswer::Text(page));
                       server.Answer(kSignaturePath, THttpAnswer::Text(key.SignatureFile(page)));
                     }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The version page answered through a chain of redirects of the given length on the same server.
class RedirectChainTest : public VersionCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(RedirectChainTest, UpToTenRedirectsAreFollowed) {
  const int hops = GetParam();
  // Serves the signature and changes at their own paths; the version path's answer is then
  // replaced by the first redirect.
  Publish("21/20", "- x");
  const QByteArray page = VersionPageFor("21/20", "- x", kInstaller);
  QByteArray from = kVersionPath;
  for (int hop = 1; hop <= hops; ++hop) {
    const QByteArray to = "/hop/" + QByteArray::number(hop);
    // Relative and absolute targets, and the usual redirect codes.
    const QByteArray location = hop % 2 ? to : Server.Url(QString::fromLatin1(to)).toString().toUtf8();
    // hop % 3 picks 302, 307 and 301 for hops 1, 2 and 3, and repeats.
    Server.Answer(from, THttpAnswer::Redirect(hop % 3 == 0 ? 301 : hop % 3 == 1 ? 302 : 307, location));
    from = to;
  }
  // Built with the same arguments as the page Publish signed, so only the hop count decides the
  // outcome.
  Server.Answer(from, THttpAnswer::Text(page));
  // 10 hops are followed, 11 are not.
  const bool followed = hops <= 10;
  EXPECT_EQ(Check(), followed);
  EXPECT_EQ(UpdateNotice().UpdateMessage.isEmpty(), !followed);
  // The User-Agent goes with every hop, not only the first request.
  for (const THttpRequest& request : Server.Requests())
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MyApp)") << request.Path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hops, RedirectChainTest, ::testing::Values(1, 10, 11),
                         [](const auto& info) { return std::to_string(info.param) + "Hops"; });

// A redirect to another server (here: another port of the same machine) is not followed, even
// to pages the maker signed.
TEST_F(VersionCheckTest, ARedirectToAnotherPortIsNotFollowed) {
  // Another server on another port, holding a complete, correctly signed required release.
  THttpTestServer other;
  const QByteArray page = VersionPageFor("21/21", "- x", kInstaller);
  other.Answer(kVersionPath, THttpAnswer::Text(page));
  other.Answer(kSignaturePath, THttpAnswer::Text(Key.SignatureFile(page)));
  other.Answer(kChangesPath, THttpAnswer::Text("- x"));
  const QByteArray elsewhere = other.Url(QString::fromLatin1(kVersionPath)).toString().toUtf8();
  Server.Answer(kVersionPath, THttpAnswer::Redirect(302, elsewhere));
  ExpectNoNotice();
  // Not one request reaches the other server.
  EXPECT_TRUE(other.Requests().isEmpty());
}

// Whatever the server does, the decision comes within the deadline from the first request, and
// without a notice.
struct TSlowServerCase {
  const char* Name;
  QByteArray Path;  // the request that is answered slowly; the others are answered at once
  THttpAnswer Answer;
};

void PrintTo(const TSlowServerCase& c, std::ostream* os) { *os << c.Name; }

// A byte every 300 ms for a minute.
THttpAnswer Trickles(const QByteArray& body) { return THttpAnswer::Trickle(body + QByteArray(200, ' '), 300); }

// A StallAfter of 0 sends the head and then no body bytes.
THttpAnswer StallsAfter(qint64 bytes, const QByteArray& body) {
  THttpAnswer answer = THttpAnswer::Text(body);
  answer.StallAfter = bytes;
  return answer;
}

class SlowServerTest : public VersionCheckTest, public ::testing::WithParamInterface<TSlowServerCase> {};

TEST_P(SlowServerTest, DecidesWithinTheDeadline) {
  Publish("21/21", "- x");
  // Replaces one published answer; the others are still answered at once.
  Server.Answer(GetParam().Path, GetParam().Answer);
  ExpectNoNotice();
  // At least the deadline less 200 ms, so the check ended on its deadline and not on an earlier
  // failure.
  EXPECT_GE(ElapsedMs, kVersionCheckDeadlineMs - 200) << "the slow answer was not what ended the check";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SlowServerTest,
    ::testing::Values(TSlowServerCase{"VersionPageNeverAnswered", kVersionPath, THttpAnswer::Silence()},
                      TSlowServerCase{"VersionPageTrickles", kVersionPath, Trickles("21/21\n")},
                      TSlowServerCase{"VersionPageStallsAfterItsHead", kVersionPath, StallsAfter(0, "21/21\n")},
                      TSlowServerCase{"SignatureNeverAnswered", kSignaturePath, THttpAnswer::Silence()},
                      TSlowServerCase{"ChangesPageTrickles", kChangesPath, Trickles("- x")}),
    [](const auto& info) { return std::string(info.param.Name); });

// A plain test outside the fixture, so it sets and clears the variable itself.
TEST(UpdateAddressTest, TheBaseAddressCanBeReplaced) {
  qunsetenv("VARNOQUE_UPDATE_URL");
  // Without the variable the path is joined to the built-in address.
  EXPECT_EQ(UpdateAddress(QStringLiteral("/download/varnoque.exe")).toString(),
            QStringLiteral("https://www.varnoque.example/download/varnoque.exe"));
  // With it, the given base replaces that address and the path follows its single slash.
  qputenv("VARNOQUE_UPDATE_URL", "http://127.0.0.1:8080/");
  EXPECT_EQ(UpdateAddress(QStringLiteral("/download/varnoque.exe")).toString(),
            QStringLiteral("http://127.0.0.1:8080/download/varnoque.exe"));
  qunsetenv("VARNOQUE_UPDATE_URL");
}

}  // namespace
