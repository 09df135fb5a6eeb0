#pragma once
// Recovery files: while a side holds unsaved changes, the comparison is kept in a file of the
// user's data folder, written in the background a few seconds after each change at most and
// removed when no side holds unsaved changes any more. A program that is ended, or that crashes,
// loses at most the changes of those last seconds; the next start offers to restore them.
//
// A side whose file holds its text (no unsaved changes) is not written: the recovery file names
// the file and its state, and the restore reads it. Any other side's text goes to a side file of
// its own beside the recovery file, written again only when the text changed; the recovery file
// itself is small and rewritten every time. Qt Core only.

#include "workspace/textcomparison.h"

#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

// A recovery file that no running program keeps, read back.
struct TRecoveryFile {
  QString Path;
  QDateTime Written;
  TRecoveredSides Sides;
};

// Whether no running program holds the lock file: a program that ended left it behind, or none.
bool NoProgramHolds(const QString& lockPath);
// The recovery files of programs that no longer run, newest first. A file that cannot be read,
// or that names a side file that is missing or damaged, is left out.
QList<TRecoveryFile> OrphanedRecoveryFiles();
// Removes a recovery file that was restored or discarded, with its side files.
void RemoveRecoveryFile(const QString& path);

// Writes one program's recovery file and its side files. Remembers the texts it wrote last, so
// that a side whose text is still the very same is not written again. One thread at a time.
class TRecoveryWriter {
public:
  void Write(const QString& path, const TSideStates& sides);
  void Remove(const QString& path);

private:
  struct TSideFile {
    TLineStore Text;  // a copy of the text written, which keeps its chunks from being reused
    QString Name;
    qint64 Size = 0;
  };
  const TSideFile* Written(const TLineStore& text, const QList<TSideFile>& more) const;
  std::optional<TSideFile> WriteSideFile(const QString& path, const TLineStore& text);

  QList<TSideFile> FSideFiles;  // those the recovery file names
  quint64 FLastNumber = 0;
};

class TRecoveryKeeper : public QObject {
  Q_OBJECT

public:
  // The longest time from a change until it is in the file.
  static constexpr int DelayMs = 2000;

  explicit TRecoveryKeeper(TTextComparison& comparison, QObject* parent = nullptr);
  // Waits for a write under way; a file of unsaved changes stays for the next start.
  ~TRecoveryKeeper() override;

  // Brings the file up to date before returning (the program is about to end).
  void WriteNow();
  // The file this program writes; empty before the first write.
  QString FilePath() const { return FPath; }

private:
  void SidesChanged();
  void WriteInBackground();
  TSideStates Snapshot() const;
  bool Claim();

  TTextComparison& FComparison;
  QTimer FDelay;
  // One write or removal at a time, in the order they were asked for.
  QThreadPool FWriter;
  QString FPath;
  TRecoveryWriter FFiles;  // used by the writer thread, or here once it is idle
  std::unique_ptr<QLockFile> FLock;
  bool FWritten = false;
};
