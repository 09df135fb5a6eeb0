#pragma once
// Recovery files: while a side holds unsaved changes, the comparison is kept in a file of the
// user's data folder, written in the background a few seconds after each change at most and
// removed when no side holds unsaved changes any more. A program that is ended, or that crashes,
// loses at most the changes of those last seconds; the next start offers to restore them.
// Qt Core only.

#include "workspace/workspace.h"

#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <memory>

// A recovery file that no running program keeps, read back.
struct TRecoveryFile {
  QString Path;
  QDateTime Written;
  std::array<TRecoveredSide, 2> Sides;
};

// The recovery files of programs that no longer run, newest first. A file that cannot be read is
// left out.
QList<TRecoveryFile> OrphanedRecoveryFiles();
// Removes a recovery file that was restored or discarded.
void RemoveRecoveryFile(const QString& path);

class TRecoveryKeeper : public QObject {
  Q_OBJECT

public:
  // The longest time from a change until it is in the file.
  static constexpr int DelayMs = 2000;

  explicit TRecoveryKeeper(TWorkspace& workspace, QObject* parent = nullptr);
  // Waits for a write under way; a file of unsaved changes stays for the next start.
  ~TRecoveryKeeper() override;

  // Brings the file up to date before returning (the program is about to end).
  void WriteNow();
  // The file this program writes; empty before the first write.
  QString FilePath() const { return FPath; }

private:
  void SidesChanged();
  void WriteInBackground();
  std::array<TRecoveredSide, 2> Snapshot() const;
  bool Claim();

  TWorkspace& FWorkspace;
  QTimer FDelay;
  // One write or removal at a time, in the order they were asked for.
  QThreadPool FWriter;
  QString FPath;
  std::unique_ptr<QLockFile> FLock;
  bool FWritten = false;
};
