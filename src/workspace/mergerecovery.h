#pragma once
// Recovery files of the merge window: while a merge holds unsaved resolutions, they are kept in a
// file of the user's recovery folder (beside the comparison's, only the user's to read), written
// at most a few seconds after each change and removed once nothing is unsaved. The file names the
// three files, the output and the three texts' digests, and holds the chunks the user chose or
// edited; the next merge of the same texts into the same output offers them again. Qt Core only.

#include "merge/mergedocument.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <memory>

class TMergeComparison;

// A merge recovery file that no running program keeps, read back.
struct TMergeRecoveryFile {
  QString Path;
  QDateTime Written;
  QStringList Paths;  // LOCAL, BASE, REMOTE as they were opened
  QString Output;     // absolute
  QList<QByteArray> Digests;
  TResolutions Resolutions;
};

// The recovery files that programs no longer running kept of this very merge (the same output,
// the same three texts), newest first. A file that cannot be read is left out.
QList<TMergeRecoveryFile> OrphanedMergeRecoveryFiles(const TMergeComparison& merge);
// Removes a merge recovery file that was restored or discarded.
void RemoveMergeRecoveryFile(const QString& path);

class TMergeRecoveryKeeper : public QObject {
  Q_OBJECT

public:
  // The longest time from a change until it is in the file.
  static constexpr int DelayMs = 2000;

  explicit TMergeRecoveryKeeper(TMergeComparison& merge, QObject* parent = nullptr);
  // A file of unsaved resolutions stays for the next start.
  ~TMergeRecoveryKeeper() override;

  // Brings the file up to date before returning (the program is about to end).
  void WriteNow();
  // The file this program writes; empty before the first write.
  QString FilePath() const { return FPath; }

private:
  void Changed();
  bool Claim();

  TMergeComparison& FMerge;
  QTimer FDelay;
  QString FPath;
  std::unique_ptr<QLockFile> FLock;
  bool FWritten = false;
};
