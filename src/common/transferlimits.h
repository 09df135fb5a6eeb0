#pragma once
// The bounds of an HTTP exchange with a server that is not trusted: the longest silence, the
// longest exchange as a whole and the largest answer. A server that sends a byte now and then
// never meets the read time-out; the deadline ends the exchange all the same.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

struct TTransferLimits {
  int ReadTimeoutMs = 30000;  // the longest wait for the next bytes
  int DeadlineMs = 120000;    // the longest exchange, from the request to its last byte
  qint64 MaxBytes = 0;        // the largest answer body
};

// The read time-out goes with the request.
inline void SetReadTimeout(QNetworkRequest& request, const TTransferLimits& limits) {
  request.setTransferTimeout(limits.ReadTimeoutMs);
}

// Aborts the reply once the deadline has passed, and sets `passed` then; `passed` must outlive
// the reply.
inline void ArmDeadline(QNetworkReply* reply, const TTransferLimits& limits, bool& passed) {
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply, &passed] {
    if (!reply->isRunning()) return;
    passed = true;
    reply->abort();
  });
  timer->start(limits.DeadlineMs);
}
