/*
 * Runs one opening of a file pair on the global thread pool. Start makes a shared TJob, and the
 * pool runs TJob::Run, which reads both sides through Read and aligns them. Run updates atomic
 * counters that Percent reads from the starting thread. The progress callbacks throw
 * TOpeningCancelled once Cancel sets the flag. The outcome is posted through the channel, and
 * Complete emits Finished or Failed only while the job is still FCurrent.
 */
#include "workspace/opening.h"

#include "workspace/sideloader.h"

#include <QFileInfo>
#include <QThreadPool>

namespace {

// Raised inside the job when it was cancelled: it unwinds the reading and the alignment.
struct TOpeningCancelled {};

}  // namespace

// One opening: what it reads, how far it got, and its outcome.
struct TOpening::TJob {
  QString Paths[SideCount];
  TDiffOptions Options;
  qint64 TotalBytes = 0;
  std::atomic<qint64> TotalLines{0};  // known once both files are read
  // The bytes each of the two readings got so far, in the order they started.
  std::atomic<qint64> BytesRead[SideCount] = {0, 0};
  std::atomic<int> Readings{0};
  std::atomic<qint64> LinesRead{0};
  std::atomic<bool> Cancelled{false};
  std::shared_ptr<TOpenedPair> Pair;
  std::exception_ptr Error;

  void CheckCancelled() const {
    if (Cancelled) throw TOpeningCancelled();
  }

  TSideState Read(const QString& path) {
    // Each reading takes the next slot in the order it starts, not by side; Percent only sums the
    // slots.
    std::atomic<qint64>& got = BytesRead[Readings++];
    return ReadTextSide(path, [this, &got](qint64 bytes) {
      got = bytes;
      CheckCancelled();
    });
  }

  void Run() {
    auto pair = std::make_shared<TOpenedPair>();
    pair->Sides = LoadBothSides(Paths[sdLeft], Paths[sdRight], [this](const QString& path) { return Read(path); });
    const TSideStores stores{pair->Sides[sdLeft].Text, pair->Sides[sdRight].Text};
    // TotalLines stays 0 until both sides are read, so Percent's alignment share counts from here.
    TotalLines = stores[sdLeft].size() + stores[sdRight].size();
    CheckCancelled();
    pair->Rows = AlignAllSides(stores, Options, pair->Kept, [this](qsizetype lines) {
      LinesRead += lines;
      CheckCancelled();
    });
    // Pair is set only when reading and aligning both finished.
    Pair = std::move(pair);
  }
};

TOpening::TOpening(QObject* parent) : QObject(parent), FChannel(std::make_shared<TRecomputeChannel>(this)) {}

TOpening::~TOpening() {
  Cancel();
  FChannel->Close();
}

void TOpening::Start(const QString& leftPath, const QString& rightPath, const TDiffOptions& options) {
  Cancel();
  auto job = std::make_shared<TJob>();
  job->Paths[sdLeft] = leftPath;
  job->Paths[sdRight] = rightPath;
  job->Options = options;
  job->TotalBytes = QFileInfo(leftPath).size() + QFileInfo(rightPath).size();
  // The lambda shares the job, so Cancel dropping FCurrent does not free it mid-run. The owner is
  // reached only through the channel, which the destructor closes.
  QThreadPool::globalInstance()->start([job, channel = FChannel, owner = this] {
    try {
      job->Run();
    } catch (const TOpeningCancelled&) {
      return;
    } catch (...) {
      job->Error = std::current_exception();
    }
    // A cancel that comes after Run has finished still drops the outcome.
    if (job->Cancelled) return;
    channel->Post([owner, job] { owner->Complete(job); });
  });
  FCurrent = std::move(job);
}

void TOpening::Cancel() {
  if (FCurrent) FCurrent->Cancelled = true;
  FCurrent.reset();
}

int TOpening::Percent() const {
  if (!FCurrent) return 0;
  const TJob& job = *FCurrent;
  const qint64 bytes = job.BytesRead[sdLeft] + job.BytesRead[sdRight];
  // Example: 500 of 1000 bytes read and 200 of 400 lines aligned give 50·0.5 + 45·0.5 = 47. With
  // no bytes to read, the reading share counts as complete.
  const double read = job.TotalBytes > 0 ? std::min(1.0, double(bytes) / double(job.TotalBytes)) : 1.0;
  const double aligned = job.TotalLines > 0 ? std::min(1.0, double(job.LinesRead) / double(job.TotalLines)) : 0.0;
  return int(50 * read + 45 * aligned);
}

void TOpening::Complete(const std::shared_ptr<TJob>& job) {
  if (job != FCurrent) return;  // cancelled, or a newer opening
  // The reset comes before the signal, so InProgress is already false in its handlers.
  FCurrent.reset();
  if (job->Error) emit Failed(job->Error);
  else emit Finished(job->Pair);
}
