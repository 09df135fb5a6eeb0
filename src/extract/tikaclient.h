#pragma once
// Extracting the plain text of a document through an Apache Tika server: one PUT of the whole
// file per document, plain text back. The exchange runs in the event loop, so nothing waits for
// it, and it has a read time-out, a deadline and a size limit; deleting a request ends it at once.

#include "common/replybody.h"
#include "common/transferlimits.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>


struct TExtraction {
  bool Success = false;
  QString Text;
  QString Error;  // empty on success, and for a success answer without text
  // It failed for want of a server: none answered, or only a Tika server reads the format.
  bool NeedsServer = false;
};

// http://localhost:9998/tika, or the address in VARNOQUE_TIKA_URL.
QUrl TikaEndpoint();
// 30 seconds for each read from the connection (VARNOQUE_TIKA_TIMEOUT_MS milliseconds), two
// minutes for a document as a whole (VARNOQUE_TIKA_DEADLINE_MS), 128 MB of text.
TTransferLimits TikaLimits();

// One document sent to the server. Finished follows from the event loop, also for a file that
// cannot be opened. Deleting the request ends its exchange at once, without Finished; from a slot
// of Finished, delete it later.
class TTikaRequest : public QObject {
  Q_OBJECT

public:
  TTikaRequest(const QString& path, const QUrl& endpoint, const TTransferLimits& limits, QObject* parent = nullptr);
  ~TTikaRequest() override;
  void Start();

signals:
  void Finished(const TExtraction& result);

private:
  void ReplyFinished();

  QString FPath;
  QUrl FEndpoint;
  TTransferLimits FLimits;
  QFile FFile;  // the request's body: it lives as long as the client below
  QNetworkAccessManager FClient;
  QNetworkReply* FReply = nullptr;
  TReplyBody FBody;
  bool FTimedOut = false;
  bool FDeadlinePassed = false;
};

// "Comparison failed." with one line per side: "Left: OK" or "Left: " and the side's error.
QString DocumentFailureText(const TExtraction& left, const TExtraction& right);
// The hint for a side that failed for want of a server: where the program's README tells how to
// start one.
QString TikaInstallHint();
