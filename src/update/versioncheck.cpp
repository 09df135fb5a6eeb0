/*
 * Runs the start-up check as a chain of requests, each started by the arrival handler of the one
 * before: the version page, then its ".sig" file, then the changes page. Only one request is open
 * at a time, held in FReply with its body collected in FBody. Every ending (the deadline timer, a
 * failed request, a refusal or the decision) goes through Finish, which emits Finished once.
 * Decide writes the process-wide notice only when the page names a newer version.
 */
#include "update/versioncheck.h"

#include "common/appinfo.h"
#include "common/keystore.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "update/signature.h"
#include "update/versionpage.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <optional>
#include <utility>

// Paths below the base address; the signature is fetched from the version page's path with ".sig"
// appended.
const QString kVersionPagePath = QStringLiteral("/download/version/varnoque-version.html");
const QString kChangesPagePath = QStringLiteral("/download/version/varnoque-changes.html");
const QString kInstallerPath = QStringLiteral("/download/varnoque.exe");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Milliseconds without data before a single request fails; the check's overall deadline of
// kVersionCheckDeadlineMs normally ends it sooner.
constexpr int kReadTimeout = 10000;
constexpr int kMaxRedirects = 10;
// The version and changes pages are a few lines: a larger answer is no page of ours.
constexpr qint64 kMaxPageBytes = 1 << 20;
constexpr qint64 kMaxSignatureBytes = 1 << 10;
// Used both when the ".sig" request fails and when the signature does not verify, so a missing
// signature is logged as a refusal too.
const QString kUnsigned = QStringLiteral("the version page is not signed with the maker's key");
// The settings file's value that keeps the newest version page's issue time.
constexpr auto kNewestPageValueName = "NewestVersionPageIssued";

// For {"a", "b"} this gives two line breaks, the heading, then "a" and "b", each followed by CR
// LF.
QString ChangesTail(const QStringList& changes) {
  QString tail = kCrLf + kCrLf + Translate(QStringLiteral("What's new:")) + kCrLf;
  for (const QString& line : changes) tail += line + kCrLf;
  return tail;
}

// Sets the notice for the version line; false when the line asks for none.
bool Decide(const TVersionLine& version, const QStringList& changes, const QByteArray& installerDigest) {
  TUpdateNotice& notice = UpdateNotice();
  QString message;
  // The required case is tested first: with this version at 20, the line "21/21" gives the
  // required message and "21/10" gives the optional one.
  if (version.Lowest > appinfo::VersionNumber) {
    message = FormatText(Translate(QStringLiteral("This version of the software is out of date. You must download the "
                                                  "current version %s to continue using the software.")),
                         {version.DisplayVersion});
  } else if (version.Newest > appinfo::VersionNumber) {
    message = FormatText(Translate(QStringLiteral("The new version %s is available")), {version.DisplayVersion});
  } else {
    // No newer version: the notice stays as it was.
    return false;
  }
  notice.UpdateRequired = version.Lowest > appinfo::VersionNumber;
  notice.UpdateMessage = message + ChangesTail(changes);
  notice.NewVersion = version.DisplayVersion;
  // This may be empty when the page names the installer's digest twice or not at all.
  notice.InstallerDigest = installerDigest;
  return true;
}

}  // namespace

TUpdateNotice& UpdateNotice() {
  static TUpdateNotice notice;
  return notice;
}

// Trailing slashes of the base are dropped, because every path begins with "/" and the join must
// not give "//".
QUrl UpdateAddress(const QString& path) {
  QString base = UpdateBaseAddress().toString();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return QUrl(base + path);
}

QUrl UpdateBaseAddress() {
  // An empty variable counts as unset.
  const QString configured = qEnvironmentVariable("VARNOQUE_UPDATE_URL");
  return QUrl(configured.isEmpty() ? appinfo::WebAddress() : configured);
}

TVersionCheck::TVersionCheck(const QByteArray& publicKey, QObject* parent) : QObject(parent), FPublicKey(publicKey) {
  FDeadline.setSingleShot(true);
  connect(&FDeadline, &QTimer::timeout, this, [this] { Finish(false); });
}

// Aborts a request that is still open, so that its handler cannot run after the check is gone.
TVersionCheck::~TVersionCheck() { EndReply(); }

void TVersionCheck::Start() {
  // Started before the first request, so the deadline covers the whole chain.
  FDeadline.start(kVersionCheckDeadlineMs);
  Get(kVersionPagePath, kMaxPageBytes, [this](QByteArray page) { VersionPageArrived(std::move(page)); });
}

// One page of the server; a failure ends the check without a notice. Redirects stay with the
// server that was asked (scheme, host and port).
void TVersionCheck::Get(const QString& path, qint64 maxBytes, std::function<void(QByteArray)> arrived,
                        const QString& failure) {
  QNetworkRequest request(UpdateAddress(path));
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0 (compatible; MyApp)"));
  // Redirects to another scheme, host or port are not followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  request.setTransferTimeout(kReadTimeout);
  // Reset for each request; the handler below reads Bytes and treats TooLarge as a failure.
  FBody = TReplyBody();
  FReply = FClient.get(request);
  CollectReplyBody(FReply, maxBytes, FBody);
  connect(FReply, &QNetworkReply::finished, this, [this, arrived = std::move(arrived), failure] {
    // FReply is cleared before the callback, which may start the next request; deleteLater is used
    // because the reply is still inside its own signal.
    QNetworkReply* reply = std::exchange(FReply, nullptr);
    reply->deleteLater();
    // A missing status reads as 0, which fails the 2xx test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && !FBody.TooLarge && status >= 200 && status < 300)
      arrived(FBody.Bytes);
    else if (failure.isEmpty())
      Finish(false);
    else
      Refuse(failure);
  });
}

void TVersionCheck::VersionPageArrived(QByteArray page) {
  // The raw bytes are kept, because the signature is checked over exactly these bytes.
  FVersionLines = DecodePageLines(page);
  FVersionPage = std::move(page);
  if (FVersionLines.isEmpty()) return Finish(false);
  Get(kVersionPagePath + QStringLiteral(".sig"), kMaxSignatureBytes,
      [this](QByteArray signature) { SignatureArrived(std::move(signature)); }, kUnsigned);
}

void TVersionCheck::SignatureArrived(QByteArray signature) {
  if (!VerifySignature(FPublicKey, FVersionPage, DecodeSignatureFile(signature))) return Refuse(kUnsigned);
  // Fresh has already refused the check when it returns false.
  if (!Fresh()) return;
  Get(kChangesPagePath, kMaxPageBytes, [this](QByteArray page) { ChangesPageArrived(std::move(page)); });
}

void TVersionCheck::ChangesPageArrived(QByteArray page) {
  // NamedDigest is empty when the page names no digest for the path, so an unnamed changes page is
  // refused too.
  if (QCryptographicHash::hash(page, QCryptographicHash::Sha256) != NamedDigest(FVersionLines, kChangesPagePath))
    return Refuse(QStringLiteral("the changes page is not the one the signed version page names"));
  // The list is not empty here (VersionPageArrived ends the check otherwise). A malformed first
  // line ends the check without a refusal.
  const std::optional<TVersionLine> version = ParseVersionLine(FVersionLines.constFirst());
  // Decide runs only for a parsed line, and Finished reports a notice only when Decide set one.
  Finish(version && Decide(*version, RemoveEmptyLines(DecodePageLines(page)),
                           NamedDigest(FVersionLines, kInstallerPath)));
}

// A page is as fresh as its signed issue time: one older than the newest seen before, or older
// than the bound, is an old answer replayed, and shows nothing.
bool TVersionCheck::Fresh() {
  const std::optional<QDateTime> issued = IssuedAt(FVersionLines);
  if (!issued) {
    Refuse(QStringLiteral("the signed version page carries no issue time"));
    return false;
  }
  const QDateTime newest = NewestVersionPageSeen();
  // An equal issue time is not older, so fetching the same page again passes.
  const bool older = newest.isValid() && *issued < newest;
  // Issued 91 days ago gives 91 and is refused, while 90 passes; a time in the future gives a
  // negative count.
  const bool tooOld = issued->daysTo(QDateTime::currentDateTimeUtc()) > kVersionPageMaxAgeDays;
  if (older || tooOld) {
    FStaleNote = Translate(older ? QStringLiteral("The update check was refused: the server's version page is older than one seen before.")
                                 : QStringLiteral("The update check was refused: the server's version page is more than 90 days old."));
    Refuse(older ? QStringLiteral("the signed version page is older than one seen before")
                 : QStringLiteral("the signed version page is more than 90 days old"));
    return false;
  }
  // The kept time only ever moves forward.
  if (!newest.isValid() || *issued > newest) SetNewestVersionPageSeen(*issued);
  return true;
}

QDateTime NewestVersionPageSeen() {
  // An unset or unreadable value gives an invalid time, which counts as none seen.
  return QDateTime::fromString(UserKeyStore()->value(QLatin1String(kNewestPageValueName)).toString(), Qt::ISODate);
}

void SetNewestVersionPageSeen(const QDateTime& issued) {
  const auto store = UserKeyStore();
  store->setValue(QLatin1String(kNewestPageValueName), issued.toUTC().toString(Qt::ISODate));
  store->sync();
}

void TVersionCheck::Refuse(const QString& why) {
  FRefusal = why;
  Finish(false);
}

void TVersionCheck::Finish(bool notice) {
  // The deadline and a reply's handler can both try to end the check; only the first call goes on.
  if (std::exchange(FDone, true)) return;
  FDeadline.stop();
  EndReply();
  emit Finished(notice);
}

void TVersionCheck::EndReply() {
  QNetworkReply* reply = std::exchange(FReply, nullptr);
  if (!reply) return;
  // Abort emits finished; with the reply disconnected first, the handler in Get does not run on
  // it.
  reply->disconnect();
  reply->abort();
  reply->deleteLater();
}
