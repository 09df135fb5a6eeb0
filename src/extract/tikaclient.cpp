/*
 * Sends one document to a Tika server and turns the reply into a TExtraction. Start opens the
 * file, PUTs it with manual redirects and a read time-out, and hands the reply to CollectReplyBody
 * and ArmDeadline. When the reply finishes, ReplyFinished has ResultOf classify the reply, the
 * collected body and the recorded endings. The destructor disconnects a reply still running before
 * aborting it, so ReplyFinished does not run. The file also reads the address and the limits from
 * environment variables, and builds the failure texts that the document extraction shows.
 */
#include "extract/tikaclient.h"

#include "common/appinfo.h"
#include "common/httpstatus.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Separates the lines of DocumentFailureText.
const QString kCrLf = QStringLiteral("\r\n");
// A document's text is taken up to this size; a larger answer fails the extraction instead of
// filling the memory (the text is held once more as UTF-16, and again as lines).
constexpr qint64 kMaxTextMegabytes = 128;
// The default time for each read, overridden by VARNOQUE_TIKA_TIMEOUT_MS.
constexpr int kReadTimeoutMs = 30000;
// However slowly a server answers, a document gets no longer than this.
constexpr int kDeadlineMs = 120000;

QString BodyText(const QByteArray& body) {
  QString text = QString::fromUtf8(body);
  // A leading U+FEFF is removed, so the text starts at the document's first character.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QString ErrorText(const QString& message) { return Translate(QStringLiteral("Error:")) + QLatin1Char(' ') + message; }

// A connection that broke off can look like a finished answer: the announced length tells.
bool EndedShort(const QNetworkReply& reply, const TReplyBody& body) {
  // Invalid when the server sent no length, for example in a chunked answer. The body then counts
  // as complete.
  const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
  // A compressed answer announces the length of its compressed form.
  if (!announced.isValid() || reply.hasRawHeader("Content-Encoding")) return false;
  // For example, 5000 bytes announced and 4096 received means the answer ended short.
  return body.Bytes.size() != announced.toLongLong();
}

// What the request itself recorded about how the exchange ended.
struct TEnding {
  bool TimedOut = false;
  bool DeadlinePassed = false;
  int DeadlineMs = 0;
};

TExtraction ResultOf(QNetworkReply& reply, const TReplyBody& body, const TEnding& ending) {
  TExtraction result;
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A reply with no HTTP status, as when no connection was made, gives 0 and passes the first
  // test.
  const int code = status.isValid() ? status.toInt() : 0;
  // The order of the tests picks one cause: status, then size, deadline, read time-out, network
  // error, a short body, and only then success. The deadline comes before the time-out because its
  // abort also sets TimedOut. Codes from 300 up count as errors, since redirects are not followed.
  if (code >= 300) {
    result.Error = QStringLiteral("HTTP error (%1): ").arg(code) + HttpStatusLine(reply);
  } else if (body.TooLarge) {
    result.Error = ErrorText(FormatText(Translate(QStringLiteral("The server's answer is larger than %d MB.")),
                                        {qlonglong(kMaxTextMegabytes)}));
  } else if (ending.DeadlinePassed) {
    result.Error = ErrorText(
        FormatText(Translate(QStringLiteral("The server did not complete its answer within %d seconds.")),
                   {qlonglong((ending.DeadlineMs + 999) / 1000)}));
  } else if (ending.TimedOut) {
    result.Error = ErrorText(Translate(QStringLiteral("Read timed out.")));
  } else if (reply.error() != QNetworkReply::NoError) {
    result.Error = ErrorText(reply.errorString());
    // A refused connection or an unknown host means no server answered.
    result.NeedsServer = reply.error() == QNetworkReply::ConnectionRefusedError ||
                         reply.error() == QNetworkReply::HostNotFoundError;
  } else if (EndedShort(reply, body)) {
    result.Error = ErrorText(Translate(QStringLiteral("The server's answer ended before it was complete.")));
  } else {
    result.Text = BodyText(body.Bytes);
    // A 2xx answer with no text counts as a failure, with no error text.
    result.Success = !result.Text.isEmpty();
  }
  return result;
}

// Unset, non-numeric, zero or negative values give the fallback.
int PositiveVariable(const char* name, int fallback) {
  bool ok = false;
  const int configured = qEnvironmentVariableIntValue(name, &ok);
  return ok && configured > 0 ? configured : fallback;
}

}  // namespace

QUrl TikaEndpoint() {
  const QString configured = qEnvironmentVariable("VARNOQUE_TIKA_URL");
  // An unset or empty variable gives the default address.
  return QUrl(configured.isEmpty() ? QStringLiteral("http://localhost:9998/tika") : configured);
}

TTransferLimits TikaLimits() {
  // The size limit is 128 << 20 = 134,217,728 bytes.
  return {PositiveVariable("VARNOQUE_TIKA_TIMEOUT_MS", kReadTimeoutMs),
          PositiveVariable("VARNOQUE_TIKA_DEADLINE_MS", kDeadlineMs), kMaxTextMegabytes << 20};
}

// FFile is only named here; it is opened in Start.
TTikaRequest::TTikaRequest(const QString& path, const QUrl& endpoint, const TTransferLimits& limits, QObject* parent)
    : QObject(parent), FPath(path), FEndpoint(endpoint), FLimits(limits), FFile(path) {}

TTikaRequest::~TTikaRequest() {
  // FReply is null before Start, after a failed open, and after ReplyFinished.
  if (!FReply) return;
  // Ended here, without a word to anyone.
  FReply->disconnect();
  FReply->abort();
  delete FReply;
}

void TTikaRequest::Start() {
  // An open failure is reported through the event loop, so Finished never comes from inside Start.
  // It is not marked NeedsServer.
  if (!FFile.open(QIODevice::ReadOnly)) {
    TExtraction failed;
    failed.Error = FFile.errorString();
    QMetaObject::invokeMethod(this, [this, failed] { emit Finished(failed); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(FEndpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
  request.setRawHeader("Accept", "text/plain; charset=utf-8");
  // A redirect comes back as a 3xx status and fails in ResultOf.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  SetReadTimeout(request, FLimits);
  // The file is the request body and stays open until ReplyFinished closes it.
  FReply = FClient.put(request, &FFile);
  CollectReplyBody(FReply, FLimits.MaxBytes, FBody);
  // ResultOf reads FBody and FDeadlinePassed once the reply has finished.
  ArmDeadline(FReply, FLimits, FDeadlinePassed);
  // The client's own read time-out cancels the reply; a deadline says so before it aborts.
  connect(FReply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError error) {
    // Once set, the flag stays set. Any cancel sets it, including the deadline's abort.
    FTimedOut = FTimedOut || error == QNetworkReply::OperationCanceledError;
  });
  connect(FReply, &QNetworkReply::finished, this, &TTikaRequest::ReplyFinished);
}

void TTikaRequest::ReplyFinished() {
  // The result is taken before deleteLater. Nulling FReply keeps the destructor from aborting a
  // reply that is done.
  const TExtraction result = ResultOf(*FReply, FBody, {FTimedOut, FDeadlinePassed, FLimits.DeadlineMs});
  FReply->deleteLater();
  FReply = nullptr;
  FFile.close();
  // Emitted last, because a slot may schedule this request's deletion.
  emit Finished(result);
}

// With the left side fine and the right one timed out, this gives three lines: "Comparison
// failed.", "Left: OK" and "Right: Error: Read timed out.".
QString DocumentFailureText(const TExtraction& left, const TExtraction& right) {
  return Translate(QStringLiteral("Comparison failed.")) + kCrLf +
         (left.Success ? QStringLiteral("Left: OK") : QStringLiteral("Left: ") + left.Error) + kCrLf +
         (right.Success ? QStringLiteral("Right: OK") : QStringLiteral("Right: ") + right.Error);
}

// Fills in the Tika address and the program's title.
QString TikaInstallHint() {
  return FormatText(Translate(QStringLiteral("No Apache Tika server answers at %s. The section \"Documents\" of the "
                                             "%s README tells how to start one.")),
                    {TikaEndpoint().toString(), appinfo::Title()});
}
