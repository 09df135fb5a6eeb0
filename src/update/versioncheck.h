#pragma once
// The start-up question to the maker's web server: is there a newer version, and is this one
// still allowed to run? The version page is believed only with a valid signature of the maker's
// key, and it vouches for the changes page and the installer by their digests. Any failure means
// no notice, and whatever the server does, the answer comes within the check's deadline.

#include "common/replybody.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

// What the check found, for the update dialog.
struct TUpdateNotice {
  bool UpdateRequired = false;  // the server's lowest allowed version is above this one
  QString UpdateMessage;
  QString NewVersion;           // the newest version for people, "2.1"
  QByteArray InstallerDigest;   // the SHA-256 of the installer, as the signed version page names it
};

// The process-wide notice, set at most once by the check.
TUpdateNotice& UpdateNotice();

// The maker's web address, or the address in VARNOQUE_UPDATE_URL.
QUrl UpdateBaseAddress();

// A page of the maker's server: the base address followed by the path.
QUrl UpdateAddress(const QString& path);

// The paths of the maker's server.
extern const QString kVersionPagePath;
extern const QString kChangesPagePath;
extern const QString kInstallerPath;

// A signed version page older than this is refused: a server that replays an old page cannot
// hide newer releases for long.
constexpr int kVersionPageMaxAgeDays = 90;

// The issue time of the newest signed version page this user's program accepted, kept in the
// settings file; invalid when none was.
QDateTime NewestVersionPageSeen();
void SetNewestVersionPageSeen(const QDateTime& issued);

// From the first request to the decision, the check takes this long at most.
constexpr int kVersionCheckDeadlineMs = 2000;

class TVersionCheck : public QObject {
  Q_OBJECT

public:
  // The pages count only when signed with the private half of the public key (32 bytes).
  explicit TVersionCheck(const QByteArray& publicKey, QObject* parent = nullptr);
  ~TVersionCheck() override;

  // Asks the server; Finished follows from the event loop.
  void Start();
  // Why the server's pages were refused: the version page is not signed with the maker's key,
  // or the changes page is not the one it names. Empty otherwise.
  const QString& Refusal() const { return FRefusal; }
  // For the status bar: the signed version page was refused as stale (older than one seen before,
  // or than kVersionPageMaxAgeDays). Empty otherwise.
  const QString& StaleNote() const { return FStaleNote; }

signals:
  // True when the update dialog must be shown; UpdateNotice() then holds its text and level.
  void Finished(bool notice);

private:
  // A failure of the request ends the check; with a failure text, as a refusal.
  void Get(const QString& path, qint64 maxBytes, std::function<void(QByteArray)> arrived, const QString& failure = {});
  void VersionPageArrived(QByteArray page);
  void SignatureArrived(QByteArray signature);
  void ChangesPageArrived(QByteArray page);
  void Refuse(const QString& why);
  // False, with the check refused, when the page is stale; otherwise its time is kept as the
  // newest seen.
  bool Fresh();
  void Finish(bool notice);
  void EndReply();

  QByteArray FPublicKey;
  QNetworkAccessManager FClient;
  QTimer FDeadline;
  QNetworkReply* FReply = nullptr;
  TReplyBody FBody;
  QByteArray FVersionPage;
  QStringList FVersionLines;
  QString FRefusal;
  QString FStaleNote;
  bool FDone = false;
};
