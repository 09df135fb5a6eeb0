#pragma once
// Opening a large pair of files in the background: both files are read and aligned on a pool
// thread while the window stays usable, with the progress told as a share of the work and a
// cancel that stops the reading and the reading of lines at the next piece. The outcome arrives by
// signal on the thread that started the opening. Qt Core only.

#include "workspace/alignment.h"
#include "workspace/recompute.h"
#include "workspace/sidestate.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <memory>

// Both sides read and aligned.
struct TOpenedPair {
  TSideStates Sides;
  TDiffItems Rows;
  std::unique_ptr<TAlignedSides> Kept;
};

class TOpening : public QObject {
  Q_OBJECT

public:
  explicit TOpening(QObject* parent = nullptr);
  // An opening still running is cancelled; its outcome reaches nothing.
  ~TOpening() override;

  // Reads both files and aligns them under the options; cancels an opening under way.
  void Start(const QString& leftPath, const QString& rightPath, const TDiffOptions& options);
  // The opening under way stops as soon as it can; Finished and Failed do not come for it.
  void Cancel();
  bool InProgress() const { return FCurrent != nullptr; }
  // How far the opening under way is, from 0 to 100: reading the files is the first half,
  // reading their lines to align them most of the rest.
  int Percent() const;

signals:
  void Finished(const std::shared_ptr<TOpenedPair>& pair);
  // The opening failed: the error it raised (a file that cannot be read, a lack of memory).
  void Failed(const std::exception_ptr& error);

private:
  struct TJob;
  void Complete(const std::shared_ptr<TJob>& job);

  std::shared_ptr<TJob> FCurrent;  // none while no opening runs
  std::shared_ptr<TRecomputeChannel> FChannel;
};
