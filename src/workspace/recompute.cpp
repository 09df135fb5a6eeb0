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
// rows are computed: by the hook when there is one, otherwise by the engine with the numbering of
// the sides before the change.
struct TRecomputation::TJob {
  TDiffOptions Opts;
  QStringList LeftCopy;
  QStringList RightCopy;
  TComputeDiffFunction Compute;
  std::unique_ptr<TKeyNumbering> Numbering;
  std::atomic<bool> Cancelled{false};
};

// What the worker hands back, with the numbering of the job's sides.
struct TRecomputation::TResult {
  TDiffItems Items;
  std::unique_ptr<TKeyNumbering> Numbering;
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

void TRecomputation::Start(const QStringList& left, const QStringList& right, const TDiffOptions& options,
                           std::unique_ptr<TKeyNumbering> numbering) {
  Cancel();
  auto job = std::make_shared<TJob>();
  job->Opts = options;
  job->LeftCopy = left;
  job->RightCopy = right;
  job->Compute = FComputeDiff;
  if (!job->Compute) job->Numbering = numbering ? std::move(numbering) : std::make_unique<TKeyNumbering>();
  FStartJob([job, channel = FChannel, owner = this] {
    auto result = std::make_shared<TResult>();
    if (!job->Cancelled) {
      try {
        if (job->Compute) {
          result->Items = job->Compute(job->LeftCopy, job->RightCopy, job->Opts);
        } else {
          result->Items = AlignSides(job->LeftCopy, job->RightCopy, job->Opts, job->Numbering.get());
          result->Numbering = std::move(job->Numbering);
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
    job->LeftCopy.clear();
    job->RightCopy.clear();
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
  FNumbering = std::move(result.Numbering);
  emit Finished(result.Items);
}
