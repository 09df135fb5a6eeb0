#pragma once
// The background recomputation of a comparison's rows: one job at a time counts. Each job works
// on its own copies of the two sides on a pool thread; its rows arrive by signal on the thread
// that started it. Starting a job, or cancelling, cancels the job before it: a job that has not
// begun does not run, and the rows of one that has are never handed over.

#include "diff/diffengine.h"
#include "workspace/alignment.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

using TComputeDiffFunction = std::function<TDiffItems(const TLineStore&, const TLineStore&, TDiffOptions)>;

// The way back from a worker to the thread that started the job. It is closed when its target is
// destroyed, so a job that finishes later reaches nothing.
class TRecomputeChannel {
public:
  explicit TRecomputeChannel(QObject* target) : FTarget(target) {}
  // Queues the completion on the target's thread, unless the channel was closed.
  void Post(const std::function<void()>& completion);
  void Close();

private:
  QMutex FLock;
  QObject* FTarget;
};

class TRecomputation : public QObject {
  Q_OBJECT

public:
  using TJobStarter = std::function<void(std::function<void()>)>;

  explicit TRecomputation(QObject* parent = nullptr);
  ~TRecomputation() override;

  // Starts a job over copies of the sides (shared, copy-on-write: copying costs nothing). With the
  // alignment of the sides the present rows are for, a change of one side is re-aligned near it,
  // and the rows come as a patch of the present rows. Raises what starting the job raised; no job
  // runs then.
  void Start(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides> kept,
             const TDiffItems& rows);
  // The running job's rows will not be wanted: the sides it was given are gone.
  void Cancel();
  bool InProgress() const { return FCurrent != nullptr; }
  // The alignment of the sides whose rows Finished handed over.
  std::unique_ptr<TAlignedSides> TakeAlignment() { return std::move(FKept); }

  // Hooks for tests: how the rows are computed (instead of the engine) and how a job is started.
  void SetComputeDiff(TComputeDiffFunction compute) { FComputeDiff = std::move(compute); }
  void SetJobStarter(TJobStarter starter) { FStartJob = std::move(starter); }

signals:
  // The newest job's rows, all of them or a patch of the rows it was given.
  void Finished(const TAlignedRows& rows);
  // The newest job failed (for lack of memory, or with the reason given).
  void Failed(const QString& reason);

private:
  struct TJob;
  struct TResult;
  void Complete(const std::shared_ptr<TJob>& job, TResult& result);

  std::shared_ptr<TJob> FCurrent;  // none while no job runs
  std::shared_ptr<TRecomputeChannel> FChannel;
  TComputeDiffFunction FComputeDiff;  // none: the engine
  TJobStarter FStartJob;
  std::unique_ptr<TAlignedSides> FKept;
};
