#pragma once
// Notices when files change on disk: written, replaced (an editor's save by rename) or removed.
// A burst of notifications is gathered into one report per file. Each file is compared with the
// state it had when it was followed, reported or acknowledged: a report means it differs from
// that state. Qt Core only.

#include "workspace/filestamp.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

enum TDiskChange {
  dcChanged,  // the file was written or replaced
  dcRemoved,  // no file is left at the path
};

class TFileFollower : public QObject {
  Q_OBJECT

public:
  // A burst ends after this long without a notification, and is cut off after the longest wait.
  static constexpr int QuietMs = 200;
  static constexpr int LongestWaitMs = 1000;

  explicit TFileFollower(QObject* parent = nullptr);
  ~TFileFollower() override;

  // Follows these files from their present state on, in place of those followed before. They are
  // reported by their position in the list.
  void Follow(const QStringList& paths);
  // Follows the file at the path in place of the one at that position, from its present state on.
  void FollowInstead(int index, const QString& path);
  void Stop();
  // The file's present state is the one its reader holds (it was just read or written).
  void Acknowledge(int index);
  // The followed file and the one at the path are the same file.
  bool IsFollowedFile(int index, const QString& path) const;
  // While held, notifications are gathered and reported after the last release.
  void Hold();
  void Release();

signals:
  void Changed(int index, TDiskChange change);

private:
  struct TFollowed {
    QString Path;
    QString Folder;
    TFileStamp Known;
    TFileStamp Watched;  // the file the watch was put on
    bool Due = false;
  };
  void Watch(const QString& path);
  void WatchFile(TFollowed& file, const TFileStamp& now);
  TFollowed& AddFile(const QString& path);
  void FileNotice(const QString& path);
  void FolderNotice(const QString& folder);
  void StartQuietWait();
  void ReportDueFiles();

  QFileSystemWatcher* FWatcher = nullptr;
  QList<TFollowed> FFiles;
  QTimer FQuiet;
  QElapsedTimer FBurst;
  int FHolds = 0;
};
