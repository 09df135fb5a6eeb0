// The update dialog offscreen with the recording desktop, its download against the test server,
// and the program entry's offer, with the real desktop and end to end.

#include "app/desktopuserinterface.h"
#include "faults/faultsupport.h"
#include "i18n/accesskeys.h"
#include "support/httptestserver.h"
#include "support/recordingui.h"
#include "support/testsigning.h"
#include "update/tfrmnewversion.h"
#include "update/updateoffer.h"
#include "update/versioncheck.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Path on the test server where the installer is fetched; the base URL comes from
// VARNOQUE_UPDATE_URL, which SetUp sets.
const QByteArray kInstallerPath = "/download/varnoque.exe";
// Every failure message starts with this text; ExpectFailure compares the part after it.
const QString kFailed = QStringLiteral("Failed to download update. Please download manually on website.\r\n\r\n");
const QString kCancelled = QStringLiteral("Download is cancelled. Please download manually.");
const QString kHomePage = QStringLiteral("https://www.varnoque.example");
constexpr int kOptional = 1;  // the tags: the program goes on, or ends
constexpr int kEnds = 0;

// 100000 bytes cycling through A to Z; the notice's digest is taken from the same bytes, so a
// single changed byte breaks the match.
QByteArray Installer() {
  QByteArray bytes;
  for (int i = 0; i < 100000; ++i) bytes.append(char('A' + i % 26));
  return bytes;
}

// lstat, so a symbolic link reports its own mode; a path that does not exist gives 0.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

class NewVersionDialogTest : public ::testing::Test {
protected:
  // Each test has its own server and temporary folder as fixture members; these variables point
  // the dialog at both, and an optional notice stays in place until a test sets another.
  void SetUp() override {
    // The installer's folder is made in the temporary folder: each test has its own.
    qputenv("TMPDIR", FTemp.path().toLocal8Bit());
    qputenv("VARNOQUE_UPDATE_URL", Server.Url().toString().toUtf8());
    Notice(false);
  }
  void TearDown() override {
    qunsetenv("TMPDIR");
    qunsetenv("VARNOQUE_UPDATE_URL");
    // UpdateNotice() outlives the fixture, so it is reset to a default notice and the next test
    // does not inherit this one.
    UpdateNotice() = TUpdateNotice();
  }

  // The notice of a check that found the version page signed, naming the installer's digest.
  static void Notice(bool required, const QString& message = QStringLiteral("The new version 2.1 is available")) {
    UpdateNotice().UpdateRequired = required;
    UpdateNotice().UpdateMessage = message;
    // The digest is taken from the bytes the tests' servers send, which lets a correct download
    // pass the check.
    UpdateNotice().InstallerDigest = Sha256(Installer());
  }

  // Shows the dialog modally; the script plays the user.
  int Show(const std::function<void(TfrmNewVersion&)>& script) {
    // The dialog lives on this frame; its download path and tag are read after ShowModal returns,
    // before it is destroyed.
    TfrmNewVersion dialog(Ui);
    dialog.SetUpdateWay(Way);
    dialog.SetDownloadLimits(Limits);
    // Every value the bar takes is recorded, starting with the first change, for the tests that
    // check progress.
    QObject::connect(dialog.ProgressBar1, &QProgressBar::valueChanged, [this](int value) { BarValues.append(value); });
    // The script receives the dialog that ShowModal is given; the cast holds because this dialog
    // is the only one shown.
    Ui.ModalScript = [&](QDialog& shown) { script(static_cast<TfrmNewVersion&>(shown)); };
    Ui.ShowModal(dialog);
    // Whatever the script did, the dialog must be hidden once ShowModal has returned.
    EXPECT_FALSE(dialog.isVisible());
    StoredAt = dialog.DownloadPath();
    return dialog.Tag();
  }

  // Clicks the button and waits until the dialog has closed, as it does at the end of a download.
  static void ClickAndWaitForTheEnd(TfrmNewVersion& dialog, QPushButton* button) {
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(button, Qt::LeftButton);
    // The spy is checked before waiting because the dialog may already have closed during the
    // click, and a wait for a signal already emitted would time out.
    if (finished.isEmpty()) {
      EXPECT_TRUE(finished.wait(60000)) << "the dialog never closed";
    }
  }

  // Every download here ends, one way or the other, well within this.
  int UpdateNow(qint64 boundMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    // Only the Update Now click is scripted; everything after it, success or failure, is up to the
    // dialog.
    const int tag = Show([](TfrmNewVersion& dialog) { ClickAndWaitForTheEnd(dialog, dialog.btUpdateNow); });
    // The time covers the whole modal run, including the failure message; cases with short limits
    // pass a bound close to those limits.
    EXPECT_LT(clock.elapsed(), boundMs);
    return tag;
  }

  // The folders made for downloads that are still in the temporary folder.
  QStringList DownloadFolders() const {
    // The pattern matches the folders made per download; Hidden is included so that dot-named
    // folders would be listed too.
    return QDir(FTemp.path()).entryList({QStringLiteral("varnoque-update-*")}, QDir::Dirs | QDir::Hidden);
  }

  void ExpectFailure(const QString& reason) {
    // A failure shows exactly one error message, opens the home page, starts nothing, leaves no
    // download folder and stores no path.
    ASSERT_EQ(Ui.Messages.size(), 1);
    EXPECT_EQ(Ui.Messages[0].Kind, mkError);
    if (reason.isEmpty()) {  // the platform's own words
      EXPECT_TRUE(Ui.Messages[0].Text.startsWith(kFailed)) << Ui.Messages[0].Text.toStdString();
      EXPECT_GT(Ui.Messages[0].Text.size(), kFailed.size());
    } else {
      EXPECT_EQ(Ui.Messages[0].Text, kFailed + reason);
    }
    // After every failure the home page is opened so the user can download by hand.
    EXPECT_EQ(Ui.OpenedUrls, QStringList({kHomePage}));
    EXPECT_TRUE(Ui.OpenedFiles.isEmpty()) << "a failed download was started";
    EXPECT_TRUE(DownloadFolders().isEmpty()) << "a failed download was left behind";
    EXPECT_TRUE(StoredAt.isEmpty());
  }

  // A server that sends the first bytes of the installer and then nothing more. They come in
  // pieces, slowly enough for the client to report its progress (it does so at most every 100 ms).
  void StallingInstaller() {
    // Pieces of 1000 bytes every 150 ms bring three pieces over about 300 ms, then the server
    // stops at 3000 of the 100000 bytes, so the bar rises above 0 but never reaches 100.
    THttpAnswer answer;
    answer.Body = Installer();
    answer.PieceSize = 1000;
    answer.PieceDelayMs = 150;
    answer.StallAfter = 3000;
    Server.Answer(kInstallerPath, answer);
  }

  QTemporaryDir FTemp;
  THttpTestServer Server;
  TRecordingUserInterface Ui;
  // The installer is started unless a test switches to the download page or to keeping the file.
  TUpdateWay Way = uwStartInstaller;
  // The program's own limits, unless a test sets others.
  TTransferLimits Limits = DownloadLimits();
  QList<int> BarValues;
  QString StoredAt;
};

// One notice level: whether the update is required, the caption of the second button, and the tag
// that button leaves.
struct TOfferCase {
  const char* Name;
  bool Required;
  const char* SecondButton;
  int TagAfterIt;
};

void PrintTo(const TOfferCase& c, std::ostream* os) { *os << c.Name; }

class OfferTest : public NewVersionDialogTest, public ::testing::WithParamInterface<TOfferCase> {};

TEST_P(OfferTest, ShowsTheNoticeAndTheTwoChoices) {
  Notice(GetParam().Required, QStringLiteral("<b>2.1</b>\r\n\r\nWhat's new:\r\n"));
  const int tag = Show([](TfrmNewVersion& dialog) {
    // The tag is 1 while the dialog is up, even for a required update; the difference between the
    // levels only shows in the tag left by the second button.
    EXPECT_EQ(dialog.Tag(), 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Varnoque"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("<b>2.1</b>\r\n\r\nWhat's new:\r\n"));
    EXPECT_EQ(dialog.Label1->textFormat(), Qt::PlainText) << "the message is shown as it is";
    EXPECT_EQ(ShownCaption(dialog.btUpdateNow->text()), QStringLiteral("Update Now"));
    EXPECT_FALSE(dialog.ProgressBar1->isVisible());
    // The size is checked exactly while the progress bar is still hidden.
    EXPECT_EQ(dialog.size(), QSize(420, 189));
    QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  });
  EXPECT_EQ(tag, GetParam().TagAfterIt);
  // Cancelling the offer makes no request and shows no message.
  EXPECT_TRUE(Server.Requests().isEmpty());
  EXPECT_TRUE(Ui.Messages.isEmpty());
}

TEST_P(OfferTest, TheCloseBoxEndsLikeTheSecondButton) {
  Notice(GetParam().Required);
  const QString second = QString::fromLatin1(GetParam().SecondButton);
  // close() takes the same path as the window's close box, so the tag must equal the one the
  // second button leaves.
  EXPECT_EQ(Show([&second](TfrmNewVersion& dialog) {
              EXPECT_EQ(ShownCaption(dialog.btCancel->text()), second);
              dialog.close();
            }),
            GetParam().TagAfterIt);
}

// Installed from the Debian package, the update comes as a package: the offer opens the
// download page, and an optional update goes on to the window.
TEST_P(OfferTest, ThePackageWayOpensTheDownloadPage) {
  Notice(GetParam().Required);
  Way = uwDownloadPage;
  const int tag = Show([](TfrmNewVersion& dialog) {
    EXPECT_EQ(ShownCaption(dialog.btUpdateNow->text()), QStringLiteral("Open Download Page"));
    QTest::mouseClick(dialog.btUpdateNow, Qt::LeftButton);
  });
  EXPECT_EQ(tag, GetParam().TagAfterIt);
  // The download page is the home page with /download appended; Update Now opens it instead of
  // fetching anything.
  EXPECT_EQ(Ui.OpenedUrls, QStringList({QStringLiteral("https://www.varnoque.example/download")}));
  EXPECT_TRUE(Ui.OpenedFiles.isEmpty());
  EXPECT_TRUE(Server.Requests().isEmpty()) << "nothing is downloaded";
}

INSTANTIATE_TEST_SUITE_P(Levels, OfferTest,
                         ::testing::Values(TOfferCase{"Optional", false, "Skip", kOptional},
                                           TOfferCase{"Required", true, "Exit", kEnds}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NewVersionDialogTest, DownloadsChecksAndStartsTheInstallerFromAPrivateFolder) {
  THttpAnswer answer;
  answer.Body = Installer();
  // Ten pieces of 10000 bytes every 20 ms take about 200 ms, long enough for several progress
  // reports.
  answer.PieceSize = 10000;
  answer.PieceDelayMs = 20;
  Server.Answer(kInstallerPath, answer);
  EXPECT_EQ(UpdateNow(), kEnds) << "the program ends once the installer runs";
  EXPECT_TRUE(Ui.Messages.isEmpty()) << Ui.MessageTexts().join(" | ").toStdString();
  // The one file handed over to be opened is the one whose path the dialog stores.
  ASSERT_EQ(Ui.OpenedFiles, QStringList({StoredAt}));
  QFile stored(StoredAt);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_TRUE(stored.readAll() == Installer());
  const QFileInfo file(StoredAt);
  EXPECT_EQ(file.fileName(), QStringLiteral("qvr_update.exe"));
  // The installer's folder sits directly in TMPDIR; the temporary path is compared with its links
  // resolved.
  EXPECT_EQ(QFileInfo(file.path()).path(), QFileInfo(FTemp.path()).canonicalFilePath());
  // 0700: only the owner may list, enter or change the folder.
  EXPECT_EQ(ModeOf(file.path()) & 07777, mode_t(0700)) << "the folder is the user's alone";
  // Only the group and other bits are checked; the owner's bits may be anything.
  EXPECT_EQ(ModeOf(StoredAt) & 077, mode_t(0)) << "nobody else may read or write the installer";

  // At least three values: the first 0, at least one step in between, and 100, each strictly above
  // the one before.
  ASSERT_GE(BarValues.size(), 3) << "the bar did not advance in steps";
  EXPECT_EQ(BarValues.first(), 0);
  EXPECT_EQ(BarValues.last(), 100);
  for (qsizetype i = 1; i < BarValues.size(); ++i) EXPECT_GT(BarValues[i], BarValues[i - 1]);

  const QList<THttpRequest> requests = Server.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].Method, "GET");
  EXPECT_EQ(requests[0].Path, kInstallerPath);
  // The request must carry exactly this User-Agent header.
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MyApp)");
}

// Where no .exe can be started (a build from source on Linux), the checked installer is kept
// and named.
TEST_F(NewVersionDialogTest, WhereNoInstallerIsStartedItIsKeptAndNamed) {
  Way = uwKeepInstaller;
  Server.Answer(kInstallerPath, THttpAnswer::Text(Installer()));
  EXPECT_EQ(UpdateNow(), kEnds);
  EXPECT_TRUE(Ui.OpenedFiles.isEmpty()) << "an .exe was handed to the shell";
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkInformation);
  EXPECT_EQ(Ui.Messages[0].Text,
            QStringLiteral("The installer of the new version has been saved as %1.").arg(StoredAt));
  EXPECT_TRUE(QFile::exists(StoredAt));
}

TEST_F(NewVersionDialogTest, AChunkedDownloadLeavesTheBarAtZero) {
  THttpAnswer answer;
  answer.Body = Installer();
  // Chunked framing sends no Content-Length, so no total is known and the bar must stay at its
  // first value, 0.
  answer.Framing = hfChunked;
  answer.PieceSize = 10000;
  answer.PieceDelayMs = 10;
  Server.Answer(kInstallerPath, answer);
  EXPECT_EQ(UpdateNow(), kEnds);
  EXPECT_TRUE(Ui.Messages.isEmpty()) << Ui.MessageTexts().join(" | ").toStdString();
  EXPECT_EQ(Ui.OpenedFiles.size(), 1);
  EXPECT_EQ(BarValues, QList<int>({0}));
}

// Another user's link or file where the installer used to be stored ("qvr_update.exe" in the
// shared temporary folder) is neither written nor opened.
class OldTempPathTest : public NewVersionDialogTest, public ::testing::WithParamInterface<bool> {};

// true plants a link to a file elsewhere, false a file everybody may write, which is also handed
// to another user's id when the test runs as root.
TEST_P(OldTempPathTest, IsLeftAlone) {
  const bool link = GetParam();
  QTemporaryDir elsewhere;
  const QString victim = elsewhere.filePath(QStringLiteral("root-owned-file"));
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("precious");
  file.close();
  // The fixed name directly in TMPDIR; the dialog must neither write it nor hand it over to be
  // opened.
  const QString oldPath = FTemp.filePath(QStringLiteral("qvr_update.exe"));
  if (link) {
    ASSERT_TRUE(QFile::link(victim, oldPath));
  } else {
    QFile planted(oldPath);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("planted");
    planted.close();
    ASSERT_EQ(::chmod(QFile::encodeName(oldPath).constData(), 0666), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(QFile::encodeName(oldPath).constData(), 65534, 65534), 0);  // nobody's
    }
  }
  Server.Answer(kInstallerPath, THttpAnswer::Text(Installer()));
  EXPECT_EQ(UpdateNow(), kEnds);
  ASSERT_EQ(Ui.OpenedFiles.size(), 1) << Ui.MessageTexts().join(" | ").toStdString();
  // The installer goes to a new path; afterwards the link's target and the planted file must be
  // unchanged.
  EXPECT_NE(Ui.OpenedFiles[0], oldPath);
  QFile opened(Ui.OpenedFiles[0]);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  EXPECT_TRUE(opened.readAll() == Installer());
  QFile victimAfter(victim);
  ASSERT_TRUE(victimAfter.open(QIODevice::ReadOnly));
  EXPECT_EQ(victimAfter.readAll(), "precious");
  if (link) {
    EXPECT_TRUE(QFileInfo(oldPath).isSymLink());
  } else {
    QFile planted(oldPath);
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), "planted");
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, OldTempPathTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Link" : "ForeignFile"); });

// An installer that the signed version page does not vouch for is never opened, and an optional
// update that failed goes on to the main window.
TEST_F(NewVersionDialogTest, AnUnsignedInstallerIsNotEvenFetched) {
  // Without a digest the dialog refuses before sending any request, and then reports the failure
  // like any other.
  UpdateNotice().InstallerDigest.clear();
  Server.Answer(kInstallerPath, THttpAnswer::Text(Installer()));
  // The notice from SetUp is optional, so the failed update leaves kOptional.
  EXPECT_EQ(UpdateNow(), kOptional);
  ExpectFailure(QStringLiteral("The installer is not signed with the maker's key."));
  EXPECT_TRUE(Server.Requests().isEmpty());
}

TEST_F(NewVersionDialogTest, AnInstallerOtherThanTheSignedOneIsRefused) {
  QByteArray altered = Installer();
  // One byte changed in the middle: the length stays the same, the digest does not.
  altered[50000] = 'X';
  Server.Answer(kInstallerPath, THttpAnswer::Text(altered));
  EXPECT_EQ(UpdateNow(), kOptional);
  ExpectFailure(QStringLiteral("The downloaded installer does not match the maker's signature."));
}

TEST_F(NewVersionDialogTest, AFailedRequiredUpdateEndsTheProgram) {
  Notice(true);
  Server.Answer(kInstallerPath, THttpAnswer::Text("missing", 404, "Not Found"));
  EXPECT_EQ(UpdateNow(), kEnds);
  // The reason is the status line exactly as the server sent it.
  ExpectFailure(QStringLiteral("HTTP/1.1 404 Not Found"));
}

// "Abort" on a download that stalls: the dialog reports the cancellation at once.
TEST_F(NewVersionDialogTest, AbortEndsAStalledDownloadAtOnce) {
  StallingInstaller();
  QString buttonDuringDownload;
  bool updateNowEnabled = true;
  bool barVisible = false;
  qint64 abortMs = -1;
  const int tag = Show([&](TfrmNewVersion& dialog) {
    QSignalSpy progress(dialog.ProgressBar1, &QProgressBar::valueChanged);
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.btUpdateNow, Qt::LeftButton);
    // The first valueChanged means bytes have arrived; the server then stalls and nothing else
    // would end the download.
    ASSERT_TRUE(progress.wait(10000)) << "the first bytes never arrived";
    // The caption, the button state and the bar are read while the download is still running.
    buttonDuringDownload = ShownCaption(dialog.btCancel->text());
    updateNowEnabled = dialog.btUpdateNow->isEnabled();
    barVisible = dialog.ProgressBar1->isVisible();
    QElapsedTimer clock;
    clock.start();
    // The clock starts right before the click, so abortMs measures from Abort to the dialog's end.
    QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    abortMs = clock.elapsed();
  });
  EXPECT_EQ(buttonDuringDownload, QStringLiteral("Abort"));
  EXPECT_FALSE(updateNowEnabled);
  EXPECT_TRUE(barVisible);
  // The server sends nothing more, so ending within a second shows that Abort did not wait for it.
  EXPECT_LT(abortMs, 1000) << "Abort waited for the server";
  EXPECT_EQ(tag, kOptional);
  ExpectFailure(kCancelled);
  // A last bar value below 100 confirms that the download did not complete.
  EXPECT_LT(BarValues.last(), 100) << "the download ran to its end";
}

// Closing the dialog during the download (close box or Escape) aborts it like "Abort".
class CloseDuringDownloadTest : public NewVersionDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseDuringDownloadTest, AbortsTheDownload) {
  const bool escape = GetParam();
  StallingInstaller();
  const int tag = Show([escape](TfrmNewVersion& dialog) {
    QSignalSpy progress(dialog.ProgressBar1, &QProgressBar::valueChanged);
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.btUpdateNow, Qt::LeftButton);
    ASSERT_TRUE(progress.wait(10000));
    // Escape and the close box must both end the download in the same way as Abort.
    if (escape) QTest::keyClick(&dialog, Qt::Key_Escape);
    else dialog.close();
    ASSERT_TRUE(finished.wait(10000));
  });
  EXPECT_EQ(tag, kOptional);
  ExpectFailure(kCancelled);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringDownloadTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "CloseBox"); });

TEST_F(NewVersionDialogTest, EscapeOnARequiredUpdateEndsTheProgram) {
  // With a required notice and no download started, Escape leaves kEnds.
  Notice(true);
  EXPECT_EQ(Show([](TfrmNewVersion& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }), kEnds);
}

struct TDownloadFailureCase {
  const char* Name;
  THttpAnswer Answer;
  QString Reason;       // empty: the platform's own words, not compared
  TTransferLimits Limits;
  int BoundMs;          // the failure is reported within this time
};

// As the cases below show, the first field is the read timeout (300 gives "Read timed out."), the
// second bounds the whole answer (1000 gives "within 1 seconds"), and the third caps its size (1
// << 20 gives "1 MB").
constexpr TTransferLimits kTestLimits{5000, 30000, 1 << 20};

// The body is 4000 bytes, but the server stops after 1500 and then ends the connection as ending
// says, by closing or by a reset.
THttpAnswer ShortBody(THttpEnding ending) {
  THttpAnswer answer;
  answer.Body = QByteArray(4000, 'x');
  answer.StallAfter = 1500;
  answer.StallMs = 0;
  answer.Ending = ending;
  return answer;
}

// The announced Content-Length may differ from the body actually sent; the server closes the
// connection afterwards.
THttpAnswer Announcing(qint64 length, const QByteArray& body) {
  THttpAnswer answer;
  answer.Body = body;
  answer.AnnouncedLength = length;
  answer.Ending = heClose;
  return answer;
}

// No length is sent: the body ends when the connection closes, so only the bytes received can show
// that the answer is too large.
THttpAnswer WithoutLength(qint64 size) {
  THttpAnswer answer;
  answer.Body = QByteArray(size, 'y');
  answer.Framing = hfUntilClose;
  return answer;
}

void PrintTo(const TDownloadFailureCase& c, std::ostream* os) { *os << c.Name; }

class DownloadFailureTest : public NewVersionDialogTest, public ::testing::WithParamInterface<TDownloadFailureCase> {};

TEST_P(DownloadFailureTest, IsReportedDeletedAndNeverStarted) {
  Limits = GetParam().Limits;
  Server.Answer(kInstallerPath, GetParam().Answer);
  // /elsewhere is the redirect's target; the loop below checks that it is never requested.
  Server.Answer("/elsewhere", THttpAnswer::Text("should not be fetched"));
  EXPECT_EQ(UpdateNow(GetParam().BoundMs), kOptional);
  ExpectFailure(GetParam().Reason);
  // The client may itself send a request again whose connection dropped; it never goes elsewhere.
  for (const THttpRequest& request : Server.Requests()) EXPECT_EQ(request.Path, kInstallerPath);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadFailureTest,
    ::testing::Values(
        TDownloadFailureCase{"RedirectNotFollowed", THttpAnswer::Redirect(302, "/elsewhere"), "HTTP/1.1 302 Found",
                             kTestLimits, 10000},
        TDownloadFailureCase{"NotFound", THttpAnswer::Text("missing", 404, "Not Found"), "HTTP/1.1 404 Not Found",
                             kTestLimits, 10000},
        TDownloadFailureCase{"StatusWithoutReason",
                             [] {
                               THttpAnswer a = THttpAnswer::Text("no");
                               a.StatusLine = "HTTP/1.1 500";
                               return a;
                             }(),
                             "HTTP/1.1 500", kTestLimits, 10000},
        TDownloadFailureCase{"ClosedShortOfItsLength", ShortBody(heClose), "", kTestLimits, 10000},
        TDownloadFailureCase{"ResetHalfWay", ShortBody(heReset), "", kTestLimits, 10000},
        TDownloadFailureCase{"LengthAnnouncedLongerThanSent", Announcing(5000, QByteArray(100, 'z')), "", kTestLimits,
                             10000},
        TDownloadFailureCase{"NeverAnswered", THttpAnswer::Silence(), "Read timed out.", {300, 30000, 1 << 20}, 300 + 2000},
        TDownloadFailureCase{"Trickles", THttpAnswer::Trickle(QByteArray(200, 'x'), 100), "The server did not complete its answer within 1 seconds.",
                             {5000, 1000, 1 << 20}, 1000 + 2000},
        TDownloadFailureCase{"AnnouncesMoreThanTheLimit", Announcing(qint64(2) << 20, QByteArray(10, 'z')),
                             "The server's answer is larger than 1 MB.", kTestLimits, 10000},
        TDownloadFailureCase{"SendsMoreThanTheLimitWithoutALength", WithoutLength(qint64(3) << 20),
                             "The server's answer is larger than 1 MB.", kTestLimits, 10000}),
    [](const auto& info) { return std::string(info.param.Name); });

// A body without end and without a length: the download stops at its limit, the partial file
// is gone, and what the server could send is bounded.
TEST_F(NewVersionDialogTest, AnEndlessBodyStopsAtTheLimit) {
  faults::TStreamServer endless;
  // An OK head followed by a body of 1 << 40 bytes, far past the 1 MB cap of kTestLimits.
  endless.Answer(kInstallerPath, faults::TStreamAnswer{faults::TStreamServer::OkHead(), qint64(1) << 40});
  // The update URL now points at this test's server instead of the fixture's.
  qputenv("VARNOQUE_UPDATE_URL", endless.Url(QString()).toUtf8());
  Limits = kTestLimits;
  EXPECT_EQ(UpdateNow(), kOptional);
  ExpectFailure(QStringLiteral("The server's answer is larger than 1 MB."));
  // The server may send up to 64 MB before the test fails, so the client must stop reading soon
  // after it passes 1 MB.
  EXPECT_LT(endless.BodyBytesSent(), qint64(64) << 20) << "the download went on past its limit";
}

TEST_F(NewVersionDialogTest, NoServerAtAll) {
  // Nothing listens on this port, so the connection is refused.
  qputenv("VARNOQUE_UPDATE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(THttpTestServer::UnusedPort()));
  EXPECT_EQ(UpdateNow(), kOptional);
  ExpectFailure(QStringLiteral("Connection refused"));
}

TEST_F(NewVersionDialogTest, AnInstallerThatCannotBeStoredIsNotFetched) {
  // A TMPDIR that does not exist: the download folder cannot be made, so the error names the path
  // below it and nothing is requested.
  const QString missing = FTemp.filePath(QStringLiteral("missing/folder"));
  qputenv("TMPDIR", missing.toLocal8Bit());
  Server.Answer(kInstallerPath, THttpAnswer::Text(Installer()));
  EXPECT_EQ(UpdateNow(), kOptional);
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_TRUE(Ui.Messages[0].Text.startsWith(kFailed + missing + QStringLiteral("/varnoque-update-")))
      << Ui.Messages[0].Text.toStdString();
  EXPECT_EQ(Ui.OpenedUrls, QStringList({kHomePage}));
  EXPECT_TRUE(Ui.OpenedFiles.isEmpty());
  EXPECT_TRUE(Server.Requests().isEmpty());
}

// The program entry's offer: the check with the test's key, then the dialog.
class UpdateOfferTest : public NewVersionDialogTest {
protected:
  // The notice set by the base SetUp is cleared, so that only the check run by Offer can set one.
  void SetUp() override {
    NewVersionDialogTest::SetUp();
    UpdateNotice() = TUpdateNotice();
  }

  void Publish(const QByteArray& version) {
    // The version page is built from the version, the changes text and the installer's bytes,
    // signed with the test key, and served next to the changes text and the installer.
    const QByteArray page = VersionPageFor(version, "- better", Installer());
    Server.Answer("/download/version/varnoque-version.html", THttpAnswer::Text(page));
    Server.Answer("/download/version/varnoque-version.html.sig", THttpAnswer::Text(Key.SignatureFile(page)));
    Server.Answer("/download/version/varnoque-changes.html", THttpAnswer::Text("- better"));
    Server.Answer(kInstallerPath, THttpAnswer::Text(Installer()));
  }

  // Runs the offer to its decision.
  bool Offer(TUserInterface& ui) {
    // The check verifies the signature with the test key's public half.
    TUpdateOffer offer(ui, QPixmap(), Key.PublicKey());
    QSignalSpy decided(&offer, &TUpdateOffer::Decided);
    offer.Start();
    EXPECT_TRUE(decided.wait(30000));
    // Decided carries the outcome: true means the program goes on to its window, and a signal that
    // never came counts as false.
    return !decided.isEmpty() && decided.first().first().toBool();
  }

  // Clicks the dialog's second button (or presses Escape) as soon as the dialog is up; records
  // its caption.
  void AnswerWithSecondButton(bool escape = false) {
    // Parented to qApp so it outlives this call and keeps firing while the offer's modal dialog
    // runs; every 20 ms it looks for that dialog.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, escape] {
      auto* dialog = qobject_cast<TfrmNewVersion*>(QApplication::activeModalWidget());
      if (!dialog) return;
      SecondButton = ShownCaption(dialog->btCancel->text());
      Message = dialog->Label1->text();
      // deleteLater stops the polling once the dialog is found; FPoll, a QPointer, is null after
      // that deletion, so TearDown only deletes a timer that never found a dialog.
      poll->deleteLater();
      if (escape) QTest::keyClick(dialog, Qt::Key_Escape);
      else QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    });
    poll->start(20);
    FPoll = poll;
  }
  void TearDown() override {
    delete FPoll.data();
    NewVersionDialogTest::TearDown();
  }

  TTestSigningKey Key;
  TDesktopUserInterface Desktop;
  QString SecondButton;
  QString Message;
  QPointer<QTimer> FPoll;
};

TEST_F(UpdateOfferTest, ARequiredUpdateClosedWithExitEndsTheProgram) {
  // The tests expect "21/21" to publish a required update, "21/20" an optional one and "20/20"
  // none.
  Publish("21/21");
  AnswerWithSecondButton();
  EXPECT_FALSE(Offer(Desktop));
  EXPECT_EQ(SecondButton, QStringLiteral("Exit"));
  EXPECT_TRUE(Message.startsWith(QLatin1String("This version of the software is out of date.")));
}

TEST_F(UpdateOfferTest, EscapeOnARequiredUpdateEndsTheProgram) {
  Publish("21/21");
  AnswerWithSecondButton(true);
  EXPECT_FALSE(Offer(Desktop));
}

TEST_F(UpdateOfferTest, AnOptionalUpdateSkippedGoesOn) {
  Publish("21/20");
  AnswerWithSecondButton();
  EXPECT_TRUE(Offer(Desktop));
  EXPECT_EQ(SecondButton, QStringLiteral("Skip"));
}

TEST_F(UpdateOfferTest, NoNoticeShowsNoDialog) {
  Publish("20/20");
  AnswerWithSecondButton();
  EXPECT_TRUE(Offer(Desktop));
  EXPECT_TRUE(SecondButton.isEmpty());
  // The check makes three requests, and nothing more follows because no dialog was shown.
  EXPECT_EQ(Server.Requests().size(), 3);
}

// A required update that another key signed ends nothing: no dialog is shown.
TEST_F(UpdateOfferTest, PagesOfAnotherKeyShowNoDialog) {
  Publish("21/21");
  const TTestSigningKey stranger;
  const QByteArray page = VersionPageFor("21/21", "- better", Installer());
  // The signature file is replaced with one that a different key made for the same page, so the
  // check must reject it.
  Server.Answer("/download/version/varnoque-version.html.sig", THttpAnswer::Text(stranger.SignatureFile(page)));
  AnswerWithSecondButton();
  EXPECT_TRUE(Offer(Desktop));
  EXPECT_TRUE(SecondButton.isEmpty());
}

// From the check to the checked installer: the signed version page vouches for the installer.
TEST_F(UpdateOfferTest, UpdateNowFetchesTheInstallerTheSignedPageNames) {
  Publish("21/20");
  // Unlike the Desktop tests, here the recording interface runs this script on the dialog the
  // offer shows.
  Ui.ModalScript = [](QDialog& shown) {
    auto& dialog = static_cast<TfrmNewVersion&>(shown);
    ClickAndWaitForTheEnd(dialog, dialog.btUpdateNow);
  };
  EXPECT_FALSE(Offer(Ui)) << "the program ends once the installer is handed over";
  ASSERT_EQ(Ui.Messages.size(), 1) << Ui.MessageTexts().join(" | ").toStdString();
  const QString prefix = QStringLiteral("The installer of the new version has been saved as ");
  ASSERT_TRUE(Ui.Messages[0].Text.startsWith(prefix)) << Ui.Messages[0].Text.toStdString();
  // The path is the rest of the message after the prefix, with its last character, the full stop,
  // cut off.
  QFile stored(Ui.Messages[0].Text.mid(prefix.size()).chopped(1));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << stored.fileName().toStdString();
  EXPECT_TRUE(stored.readAll() == Installer());
}

}  // namespace
