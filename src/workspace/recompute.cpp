#include "workspace/recompute.h"

#include "i18n/translations.h"
#include "workspace/alignment.h"

#include <QThreadPool>

void TRecomputeChannel::Post(const std::function<void()>& completion) {
  QMutexLocker lock(&FLock);
  if (FTarget) QMetaObject::invokeMethod(FTarget, completion, Qt::QueuedConnection);
}

void TRecomputeChannel::Close() {
  QMutexLocker lock(&FLock);
  FTarget = nullptr;
}

// One job: the options and private copies of both sides at the time of the request, and how the
// rows are computed: by the hook when there is one, otherwise by the engine from the alignment of
// the sides before the change and their rows.
struct TRecomputation::TJob {
  TDiffOptions Opts;
  TSideStores Sides;
  TComputeDiffFunction Compute;
  std::unique_ptr<TAlignedSides> Kept;
  TDiffItems Rows;
  std::atomic<bool> Cancelled{false};
};

// What the worker hands back, with the alignment of the job's sides.
struct TRecomputation::TResult {
  TAlignedRows Rows;
  std::unique_ptr<TAlignedSides> Kept;
  bool Failed = false;
  bool OutOfMemory = false;
  QString Failure;
};

TRecomputation::TRecomputation(QObject* parent)
    : QObject(parent),
      FChannel(std::make_shared<TRecomputeChannel>(this)),
      FStartJob([](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); }) {}

// A job still running never reaches a destroyed recomputation.
TRecomputation::~TRecomputation() {
  Cancel();
  FChannel->Close();
}

void TRecomputation::Cancel() {
  if (FCurrent) FCurrent->Cancelled = true;
  FCurrent.reset();
}

void TRecomputation::Start(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides> kept,
                           const TDiffItems& rows) {
  Cancel();
  auto job = std::make_shared<TJob>();
  job->Opts = options;
  job->Sides = sides;
  job->Compute = FComputeDiff;
  if (!job->Compute && kept) {
    job->Kept = std::move(kept);
    job->Rows = rows;
  }
  FStartJob([job, channel = FChannel, owner = this] {
    auto result = std::make_shared<TResult>();
    if (!job->Cancelled) {
      try {
        if (job->Compute) {
          result->Rows.Rows = job->Compute(job->Sides[sdLeft], job->Sides[sdRight], job->Opts);
        } else {
          result->Rows = AlignSides(job->Sides, job->Opts, job->Kept, job->Rows);
          result->Kept = std::move(job->Kept);
        }
      } catch (const std::bad_alloc&) {
        result->OutOfMemory = result->Failed = true;
      } catch (const std::exception& error) {
        result->Failure = QString::fromUtf8(error.what());
        result->Failed = true;
      } catch (...) {
        result->Failed = true;
      }
    }
    // The rows given go before the patch is applied to the rows they share their data with.
    job->Sides = {};
    job->Rows = {};
    job->Kept.reset();
    if (job->Cancelled) return;
    // Run on the owner's thread, and only while it lives: its channel closes before it goes.
    channel->Post([owner, job, result] { owner->Complete(job, *result); });
  });
  FCurrent = std::move(job);
}

void TRecomputation::Complete(const std::shared_ptr<TJob>& job, TResult& result) {
  if (job != FCurrent) return;  // a newer job, or the sides are gone
  FCurrent.reset();
  if (result.Failed) {
    emit Failed(result.OutOfMemory ? Translate(QStringLiteral("Out of memory.")) : result.Failure);
    return;
  }
  FKept = std::move(result.Kept);
  emit Finished(result.Rows);
}
