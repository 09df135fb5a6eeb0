#include "workspace/filefollower.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

TFileFollower::TFileFollower(QObject* parent) : QObject(parent) {
  FQuiet.setSingleShot(true);
  connect(&FQuiet, &QTimer::timeout, this, [this] { ReportDueFiles(); });
}

TFileFollower::~TFileFollower() = default;

// The watcher is made on first use: a process that never follows a file opens no watch.
void TFileFollower::Watch(const QString& path) {
  if (!FWatcher) {
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) { FileNotice(file); });
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& folder) { FolderNotice(folder); });
  }
  if (!FWatcher->files().contains(path) && !FWatcher->directories().contains(path)) FWatcher->addPath(path);
}

// A file replaced or created again is a new file to the watcher: the watch goes to the file that
// is at the path now.
void TFileFollower::WatchFile(TFollowed& file, const TFileStamp& now) {
  if (!now.Exists) return;
  const bool moved = now.Device != file.Watched.Device || now.Inode != file.Watched.Inode;
  if (moved && FWatcher && FWatcher->files().contains(file.Path)) FWatcher->removePath(file.Path);
  Watch(file.Path);
  file.Watched = now;
}

void TFileFollower::Follow(const QStringList& paths) {
  Stop();
  for (const QString& path : paths) AddFile(path);
}

void TFileFollower::FollowInstead(int index, const QString& path) {
  if (index < 0 || index >= FFiles.size()) return;
  const TFollowed followed = AddFile(path);
  FFiles.removeLast();
  FFiles[index] = followed;
}

TFileFollower::TFollowed& TFileFollower::AddFile(const QString& path) {
  // The folder is watched too: it sees the file replaced, removed and created again, after
  // which the file itself is watched anew.
  const QFileInfo info(path);
  const TFileStamp now = StampOf(path);
  FFiles.append({info.absoluteFilePath(), info.absolutePath(), now, {}, false});
  Watch(FFiles.last().Folder);
  WatchFile(FFiles.last(), now);
  return FFiles.last();
}

void TFileFollower::Stop() {
  FQuiet.stop();
  FFiles.clear();
  if (!FWatcher) return;
  const QStringList watched = FWatcher->files() + FWatcher->directories();
  if (!watched.isEmpty()) FWatcher->removePaths(watched);
}

void TFileFollower::Acknowledge(int index) {
  if (index < 0 || index >= FFiles.size()) return;
  FFiles[index].Known = StampOf(FFiles[index].Path);
}

bool TFileFollower::IsFollowedFile(int index, const QString& path) const {
  if (index < 0 || index >= FFiles.size()) return false;
  const TFileStamp followed = StampOf(FFiles[index].Path);
  const TFileStamp other = StampOf(path);
  return followed.Exists && other.Exists && followed.Device == other.Device && followed.Inode == other.Inode;
}

void TFileFollower::Hold() { ++FHolds; }

void TFileFollower::Release() {
  if (FHolds > 0 && --FHolds == 0 && std::any_of(FFiles.cbegin(), FFiles.cend(), [](const TFollowed& f) { return f.Due; }))
    StartQuietWait();
}

void TFileFollower::FileNotice(const QString& path) {
  for (TFollowed& file : FFiles)
    if (file.Path == path) file.Due = true;
  StartQuietWait();
}

void TFileFollower::FolderNotice(const QString& folder) {
  for (TFollowed& file : FFiles)
    if (file.Folder == folder) file.Due = true;
  StartQuietWait();
}

// Every notification restarts the wait, up to the longest wait after the first one.
void TFileFollower::StartQuietWait() {
  if (!FQuiet.isActive()) FBurst.start();
  FQuiet.start(std::clamp(LongestWaitMs - int(FBurst.elapsed()), 0, QuietMs));
}

void TFileFollower::ReportDueFiles() {
  if (FHolds > 0) return;  // the last release reports them
  for (int index = 0; index < FFiles.size(); ++index) {
    TFollowed& file = FFiles[index];
    if (!std::exchange(file.Due, false)) continue;
    const TFileStamp now = StampOf(file.Path);
    WatchFile(file, now);
    if (now == file.Known) continue;
    file.Known = now;
    emit Changed(index, now.Exists ? dcChanged : dcRemoved);
    // A receiver may have followed other files meanwhile.
    if (index >= FFiles.size()) break;
  }
}
