/*
 * Reads the two documents of a comparison with the chosen extractor, and maps extractor names and
 * the probe time. Start leads to one of three paths: a TCP probe of the Tika address (automatic),
 * two TTikaRequests run left then right, or one thread-pool task that reads both documents with
 * the built-in readers. ExtractorChosen is emitted before any result, and Finished carries both
 * sides. The pool task reaches the object only through a shared channel that queues lambdas onto
 * the object's thread. The destructor closes that channel and flags the job, so a task still
 * running posts nothing to a deleted object.
 */
#include "extract/documentextraction.h"

#include "i18n/format.h"
#include "i18n/translations.h"
#include "readers/documentreader.h"
#include "common/varnoqueerror.h"

#include <QMutex>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {
// Used when VARNOQUE_TIKA_PROBE_MS is unset, not a number, or not positive.
constexpr int kProbeMs = 1000;

// The reader's text of one document, or what is wrong with it.
TExtraction ReadBuiltIn(const QString& path, const TReadControl& control) {
  TExtraction result;
  // A format the built-in readers do not know fails at once and is marked NeedsServer, like a side
  // for which no server answered.
  if (BuiltInFormatOf(path) == dfNone) {
    result.Error = FormatText(Translate(QStringLiteral("Only an Apache Tika server reads this format, and none answers at %s.")),
                              {TikaEndpoint().toString()});
    result.NeedsServer = true;
    return result;
  }
  // The readers' own errors and running out of memory become the side's error text. Other
  // exceptions, EReadCancelled among them, pass to the caller, and StartBuiltIn catches that one.
  try {
    result.Text = ReadDocumentText(path, control);
    result.Success = true;
  } catch (const EVarnoqueError& error) {
    result.Error = error.Message();
  } catch (const std::bad_alloc&) {
    result.Error = Translate(QStringLiteral("There is not enough memory to read the document."));
  }
  return result;
}
}  // namespace

QString ExtractorName(TExtractor extractor) {
  // exAutomatic, and any value not listed, map to "auto".
  switch (extractor) {
    case exBuiltIn: return QStringLiteral("builtin");
    case exTika: return QStringLiteral("tika");
    default: return QStringLiteral("auto");
  }
}

// The match is exact and case-sensitive: "Tika" or "" gives nullopt.
std::optional<TExtractor> ExtractorFromName(const QString& name) {
  for (TExtractor extractor : {exAutomatic, exBuiltIn, exTika})
    if (ExtractorName(extractor) == name) return extractor;
  return std::nullopt;
}

int TikaProbeMs() {
  bool ok = false;
  // ok is false for an unset or non-numeric variable. Zero and negative values also fall back, so
  // "250" gives 250 ms but "0" gives 1000.
  const int configured = qEnvironmentVariableIntValue("VARNOQUE_TIKA_PROBE_MS", &ok);
  return ok && configured > 0 ? configured : kProbeMs;
}

QString ExtractorUsedText(TExtractor used) {
  return used == exTika ? Translate(QStringLiteral("Text extracted by Apache Tika."))
                        : Translate(QStringLiteral("Text read by the built-in readers."));
}

// Hands the worker's news to the extraction on its own thread, until the extraction is gone.
struct TDocumentExtraction::TChannel {
  // Post and Close exclude each other, so once Close has returned no worker can queue anything for
  // the object.
  QMutex Lock;
  // Set by the constructor and cleared by Close in the destructor. The pool task holds the channel
  // by shared_ptr, so the channel outlives the extraction.
  TDocumentExtraction* Target;

  void Post(std::function<void(TDocumentExtraction&)> news) {
    QMutexLocker locker(&Lock);
    if (!Target) return;
    TDocumentExtraction* target = Target;
    // With target as the context object and a queued connection, news runs in target's thread, not
    // in the worker's. Qt drops a call still queued when target is deleted.
    QMetaObject::invokeMethod(
        target, [target, news = std::move(news)] { news(*target); }, Qt::QueuedConnection);
  }
  void Close() {
    QMutexLocker locker(&Lock);
    Target = nullptr;
  }
};

// The built-in readers' work on both documents, left first.
struct TDocumentExtraction::TJob {
  // A copy of the paths, so the task reads none of the extraction's members.
  std::array<QString, 2> Paths;
  // Set by the destructor. The readers get its address, and the task checks it again after both
  // reads.
  std::atomic<bool> Cancelled{false};
  // The last total posted. Starting at -1 makes even a first figure of 0 post.
  std::atomic<int> Percent{-1};
};

TDocumentExtraction::TDocumentExtraction(const QString& leftPath, const QString& rightPath, TExtractor extractor,
                                         QObject* parent)
    : QObject(parent),
      FPaths{leftPath, rightPath},
      FExtractor(extractor),
      FEndpoint(TikaEndpoint()),
      FLimits(TikaLimits()),
      FChannel(std::make_shared<TChannel>()) {
  FChannel->Target = this;
}

TDocumentExtraction::~TDocumentExtraction() {
  // The pool task keeps its own shared_ptr, so the TJob lives until the task returns.
  if (FJob) FJob->Cancelled = true;
  FChannel->Close();
}

void TDocumentExtraction::Start() {
  // exAutomatic, and any other value, probe first.
  switch (FExtractor) {
    case exTika: StartTika(0); break;
    case exBuiltIn: StartBuiltIn(); break;
    default: Probe(); break;
  }
}

// A server that takes the connection in time answers; one that refuses it, or says nothing, is
// not there.
void TDocumentExtraction::Probe() {
  // Parented to this, so both go with the extraction if it is deleted before a decision.
  auto* socket = new QTcpSocket(this);
  auto* timer = new QTimer(this);
  // Disconnecting both from this first means that the abort's own signals, or a later timeout,
  // cannot call decide again. deleteLater is used because decide runs inside their slots.
  const auto decide = [this, socket, timer](bool answered) {
    socket->disconnect(this);
    timer->disconnect(this);
    socket->abort();
    socket->deleteLater();
    timer->deleteLater();
    if (answered) StartTika(0);
    else StartBuiltIn();
  };
  connect(socket, &QTcpSocket::connected, this, [decide] { decide(true); });
  // A refusal or an unknown host answers with an error. A server that stays silent is decided by
  // the timer.
  connect(socket, &QTcpSocket::errorOccurred, this, [decide] { decide(false); });
  connect(timer, &QTimer::timeout, this, [decide] { decide(false); });
  timer->setSingleShot(true);
  timer->start(TikaProbeMs());
  // port(80) supplies 80 only when the URL has no port; the default address gives 9998.
  socket->connectToHost(FEndpoint.host(), quint16(FEndpoint.port(80)));
}

void TDocumentExtraction::StartTika(int side) {
  // Emitted once, for the left side only.
  if (side == 0) emit ExtractorChosen(exTika);
  // A new client for each document: nothing is shared between the two.
  auto* request = new TTikaRequest(FPaths[side], FEndpoint, FLimits, this);
  // The right request starts only from the left one's Finished, and FResults keeps the left result
  // until the right one arrives. deleteLater is needed because a request must not be deleted
  // inside its own Finished.
  connect(request, &TTikaRequest::Finished, this, [this, request, side](const TExtraction& result) {
    request->deleteLater();
    FResults[side] = result;
    if (side == 0) StartTika(1);
    else emit Finished(FResults[0], FResults[1]);
  });
  request->Start();
}

void TDocumentExtraction::StartBuiltIn() {
  emit ExtractorChosen(exBuiltIn);
  auto job = std::make_shared<TJob>();
  job->Paths = FPaths;
  FJob = job;
  // The task captures the job and the channel by shared_ptr, never this.
  QThreadPool::globalInstance()->start([job, channel = FChannel] {
    std::array<TExtraction, 2> results;
    for (int side = 0; side < 2; ++side) {
      TReadControl control;
      control.Cancelled = &job->Cancelled;
      // Each document is half of the work; news only when the figure changes.
      control.Progress = [&job, &channel, side](int percent) {
        // Side 0 at 50 gives 25, side 1 at 50 gives 75, and side 1 at 100 gives 100.
        const int total = (side * 100 + percent) / 2;
        // exchange stores the new total and returns the old one. Side 0 at 100 and side 1 at 0
        // both give 50, so only one is posted.
        if (job->Percent.exchange(total) == total) return;
        channel->Post([total](TDocumentExtraction& owner) { emit owner.Progress(total); });
      };
      try {
        results[side] = ReadBuiltIn(job->Paths[side], control);
      } catch (const EReadCancelled&) {
        // A cancelled read ends the task without posting anything, and the other side stays
        // unread.
        return;
      }
    }
    // A cancel that arrives after both reads finished still suppresses Finished.
    if (job->Cancelled) return;
    channel->Post([results](TDocumentExtraction& owner) {
      // FJob is reset on the owner's thread before Finished, so a slot of Finished finds no job.
      owner.FJob.reset();
      emit owner.Finished(results[0], results[1]);
    });
  });
}
