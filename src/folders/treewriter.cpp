/*
 * Writes, removes and puts back entries below one compared folder, always through folder
 * descriptors. OpenFolder walks a relative path from the resolved root one name at a time without
 * following links, creating missing folders on request and recording them in FCreated. When a link
 * on the way resolves inside the root, the walk starts again from the root along the resolved
 * path. Copy writes a temporary entry beside the destination, moves what was there to the trash
 * when replacing, then renames the temporary into place without overwriting, and restores the
 * trashed item if that rename fails. The returned TWrittenFile (device, inode, size, times, and
 * for a copy through a link the absolute target) lets RemoveCopy and RestoreReplaced later act on
 * the same file, and refuse one changed since.
 */
#include "folders/treewriter.h"

#include "folders/folderlisting.h"
#include "i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each read takes up to 256 KiB, and WriteAll pushes out everything a read returned before the
// next read.
constexpr size_t kCopyBlock = 256 * 1024;
// Counted over the whole walk, restarts included, so a cycle of links inside the root ends with
// ELOOP at the 41st resolution instead of looping forever.
constexpr int kMostLinksOnTheWay = 40;

// strerror's message in the locale's encoding; every errno shown to the user goes through here.
QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Splits a relative path into its folder and its name.
std::pair<QByteArray, QByteArray> FolderAndName(const QByteArray& relative) {
  // Example: "a/b/c.txt" gives {"a/b", "c.txt"}; "c.txt" gives {"", "c.txt"}, whose empty folder
  // path opens the root itself; "a/" gives {"a", ""}, which IsNameOfAnEntry then rejects.
  const qsizetype slash = relative.lastIndexOf('/');
  return slash < 0 ? std::pair{QByteArray(), relative} : std::pair{relative.left(slash), relative.mid(slash + 1)};
}

// Refuses names that would act on the folder itself or its parent rather than on an entry in it.
bool IsNameOfAnEntry(const QByteArray& name) { return !name.isEmpty() && name != "." && name != ".."; }

// Owns one descriptor and closes it on destruction or Reset. Moving hands it over and leaves -1
// behind, so each descriptor is closed exactly once.
class TFd {
public:
  TFd() = default;
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() { Reset(); }
  TFd(TFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.FFd, -1));
    return *this;
  }
  int Get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }
  void Reset(int fd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }
  // Closes and tells whether the last writes reached the file.
  bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }

private:
  int FFd = -1;
};

// A name for a file being written, beside the one it will become.
QByteArray TemporaryName(const QByteArray& name) {
  // The leading '.' hides the file while it is written, and at most 100 bytes of the name are kept
  // so the temporary name stays short. The random 32-bit number in base 36 (at most 7 characters)
  // makes a clash unlikely, and O_EXCL at the open refuses one that happens.
  return '.' + name.left(100) + ".varnoque-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// Copies the bytes of one open file into another; errno tells what failed.
bool CopyBytes(int from, int to) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const ssize_t got = ::read(from, block.data(), block.size());
    // A read interrupted before any byte arrived is retried; any other negative result leaves
    // errno for the caller.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    // Zero bytes read means end of file.
    if (got == 0) return true;
    if (!WriteAll(to, block.data(), size_t(got))) return false;
  }
}

// Nanoseconds, so two changes within the same second still compare different. Example: 5 s and 20
// ns give 5000000020.
qint64 NanosecondsOf(const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }

// ThroughLink stays empty here; CopyThroughLink sets it afterwards.
TWrittenFile WrittenFileOf(const struct stat& info) {
  return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), MillisecondsOf(info.st_mtim),
          NanosecondsOf(info.st_ctim), {}};
}

bool SameWrittenFile(const TWrittenFile& a, const TWrittenFile& b) {
  // ThroughLink is not compared. Any write moves the change time, so a file rewritten to the same
  // size with its modification time put back still counts as changed.
  return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size && a.ModifiedMs == b.ModifiedMs &&
         a.ChangedNs == b.ChangedNs;
}

// A link (as the entry of the folder) that leads to a regular file.
bool IsLinkToAFile(int folder, const QByteArray& name, struct stat& target) {
  struct stat info {};
  // The first look does not follow the entry, so only a link passes it. The second look follows
  // the link to its end, so a dangling link or one that ends at a folder fails.
  return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) &&
         ::fstatat(folder, name.constData(), &target, 0) == 0 && S_ISREG(target.st_mode);
}

// The owner and mode of the source for an open file: the owner where the process may set it, and
// setuid and setgid only when the owner is kept (a file of another user must not run as them).
bool KeepOwnerAndMode(int fd, const struct stat& from) {
  // Where fchown fails, the mask 01777 drops setuid (04000) and setgid (02000) but keeps the
  // sticky bit and the permissions. Example: mode 04755 becomes 0755.
  const bool owned = ::fchown(fd, from.st_uid, from.st_gid) == 0;
  return ::fchmod(fd, from.st_mode & (owned ? 07777 : 01777)) == 0;
}

}  // namespace

// An open folder and the absolute, link-free path it was reached by. The path is what the trash
// records and what realpath starts from for a link met below it.
struct TTreeWriter::TOpenFolder {
  TFd Fd;
  QByteArray RealPath;
};

TTreeWriter::TTreeWriter(const QString& root) {
  char real[PATH_MAX];
  // realpath resolves every link, so FRealRoot is what the containment test in OpenFolder compares
  // against. When it fails, the error is kept and every later OpenFolder reports it.
  if (::realpath(QFile::encodeName(root).constData(), real)) FRealRoot = real;
  else FRootError = ErrorText(errno);
}

// Walks the names from the compared folder down, each folder opened without following a link. A
// link on the way is resolved and, when it leads inside the compared folder, the walk starts over
// along the path it leads to; a link that leads out of it ends the walk.
TTreeWriter::TOpenFolder TTreeWriter::OpenFolder(const QByteArray& relative, bool create, QString& error) {
  // An empty FRealRoot means the constructor could not resolve the root.
  if (FRealRoot.isEmpty()) {
    error = FRootError;
    return {};
  }
  const auto openRoot = [&] { return TOpenFolder{TFd(::open(FRealRoot.constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC)), FRealRoot}; };
  TOpenFolder folder = openRoot();
  // Empty names (from "//" or a leading '/') and "." are dropped. Example: "./a//b" walks "a" and
  // then "b".
  QList<QByteArray> names = relative.split('/');
  names.removeAll(QByteArray());
  names.removeAll(QByteArrayLiteral("."));
  int links = 0;
  for (qsizetype i = 0; folder.Fd && i < names.size(); ++i) {
    const QByteArray& name = names[i];
    // ".." is refused rather than followed, so the walk can never climb above a folder it has
    // already opened.
    if (name == "..") {
      error = ErrorText(EINVAL);
      return {};
    }
    const auto openNext = [&] { return ::openat(folder.Fd.Get(), name.constData(), O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC); };
    int next = openNext();
    // Only a missing name is created. If another process makes the folder in between, mkdirat
    // fails but the second open still succeeds. Only folders this call made are recorded, relative
    // to the root, outer ones first because the walk goes downward.
    if (next < 0 && errno == ENOENT && create) {
      if (::mkdirat(folder.Fd.Get(), name.constData(), 0777) == 0)
        FCreated.append((folder.RealPath + '/' + name).mid(FRealRoot.size() + 1));
      next = openNext();
    }
    if (next >= 0) {
      // Assigning closes the descriptor of the folder left behind, through TFd's move assignment.
      folder = {TFd(next), folder.RealPath + '/' + name};
      continue;
    }
    // Saved before fstatat can overwrite errno.
    const int openError = errno;
    struct stat info {};
    // With O_NOFOLLOW, openat fails on a link. Looking at the entry tells a link, which is
    // resolved, from a missing entry or a non-folder, which ends the walk with the open's error.
    const bool isLink = ::fstatat(folder.Fd.Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
    if (!isLink) {
      error = ErrorText(openError);
      return {};
    }
    char real[PATH_MAX];
    // realpath resolves the whole chain of links starting from the folder's real path.
    if (++links > kMostLinksOnTheWay || !::realpath((folder.RealPath + '/' + name).constData(), real)) {
      error = ErrorText(links > kMostLinksOnTheWay ? ELOOP : errno);
      return {};
    }
    const QByteArray target(real);
    // The '/' after the root keeps a sibling out: with the root "/data/a", the target "/data/ab"
    // is outside. When the root is "/", every target is inside.
    const bool inside = target == FRealRoot || FRealRoot == "/" || target.startsWith(FRealRoot + '/');
    if (!inside) {
      error = Translate(QStringLiteral("It lies outside the compared folder, behind a symbolic link."));
      return {};
    }
    // Example: walking "x/l/y", where l leads to "<root>/z/w", becomes walking "z/w/y" from the
    // root. Setting i to -1 makes the next ++i start at the first name.
    QList<QByteArray> rest = target.mid(FRealRoot.size()).split('/');
    rest.removeAll(QByteArray());
    rest += names.mid(i + 1);
    names = rest;
    i = -1;
    folder = openRoot();
  }
  // The loop also stops when opening the root, first or on a restart, failed; errno is still that
  // open's error.
  if (!folder.Fd) {
    error = ErrorText(errno);
    return {};
  }
  return folder;
}

bool TTreeWriter::Copy(const QByteArray& source, const QByteArray& relative, bool replacing, TWrittenFile& written,
                       TTrashedItem& replaced, QString& error) {
  const auto [folderPath, name] = FolderAndName(relative);
  // Checked before anything is touched, so a bad path changes nothing.
  if (!IsNameOfAnEntry(name)) {
    error = ErrorText(EINVAL);
    return false;
  }
  struct stat from {};
  if (::lstat(source.constData(), &from) != 0) {
    error = ErrorText(errno);
    return false;
  }
  // Folders, devices and fifos are refused here; folders are made with MakeFolder.
  if (!S_ISREG(from.st_mode) && !S_ISLNK(from.st_mode)) {
    error = Translate(QStringLiteral("It is not a regular file."));
    return false;
  }
  const TOpenFolder folder = OpenFolder(folderPath, true, error);
  if (!folder.Fd) return false;
  const int at = folder.Fd.Get();
  struct stat linked {};
  // Only a regular source that replaces a link ending at a regular file is written through the
  // link. A link source replaces the link itself.
  if (replacing && S_ISREG(from.st_mode) && IsLinkToAFile(at, name, linked))
    return CopyThroughLink(source, folder.RealPath + '/' + name, written, replaced, error);
  const QByteArray temporary = TemporaryName(name);
  // Each failure after the temporary exists removes it, so nothing is left beside the destination.
  // Failures before it exists return directly.
  const auto fail = [&](const QString& reason) {
    ::unlinkat(at, temporary.constData(), 0);
    error = reason;
    return false;
  };

  // Taken from lstat, so for a link source these are the link's own times.
  const timespec times[2] = {from.st_atim, from.st_mtim};
  if (S_ISLNK(from.st_mode)) {
    // A link's st_size is the length of its target; PATH_MAX is used when it is reported as 0.
    // Example: a link to "../x" has st_size 4. readlink writes no terminating zero, so truncate
    // sets the length.
    QByteArray target(qsizetype(from.st_size > 0 ? from.st_size : PATH_MAX), Qt::Uninitialized);
    const ssize_t length = ::readlink(source.constData(), target.data(), size_t(target.size()));
    if (length < 0) {
      error = ErrorText(errno);
      return false;
    }
    target.truncate(qsizetype(length));
    if (::symlinkat(target.constData(), at, temporary.constData()) != 0) {
      error = ErrorText(errno);
      return false;
    }
    // The owner where the process may set it; else the link is the user's.
    [[maybe_unused]] const int owned = ::fchownat(at, temporary.constData(), from.st_uid, from.st_gid, AT_SYMLINK_NOFOLLOW);
    ::utimensat(at, temporary.constData(), times, AT_SYMLINK_NOFOLLOW);
  } else {
    // O_NOFOLLOW makes the open fail if the source was replaced by a link since lstat, and
    // O_NONBLOCK keeps a fifo put there from blocking. The fstat of the opened file then decides.
    TFd input(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!input || ::fstat(input.Get(), &opened) != 0) {
      error = ErrorText(errno);
      return false;
    }
    if (!S_ISREG(opened.st_mode)) {
      error = Translate(QStringLiteral("It is not a regular file."));
      return false;
    }
    // Created with mode 0600 and given the source's mode only after the bytes are in. O_EXCL never
    // writes into an entry that already had the temporary name.
    TFd output(::openat(at, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output) {
      error = ErrorText(errno);
      return false;
    }
    // The chain stops at the first failing step, so errno belongs to that step. fsync runs only
    // when replacing, so the new bytes are on disk before the old entry goes to the trash.
    const bool copied = CopyBytes(input.Get(), output.Get()) && KeepOwnerAndMode(output.Get(), opened) &&
                        ::futimens(output.Get(), times) == 0 && (!replacing || ::fsync(output.Get()) == 0);
    const int copyError = errno;
    // close's own error is reported only when every earlier step succeeded; otherwise the error
    // saved from the failed step is reported, since close may overwrite errno.
    if (!output.Close() || !copied) return fail(ErrorText(copied ? errno : copyError));
  }

  struct stat there {};
  // Looked at only after the copy is complete, so the old entry stays in place for as long as
  // possible.
  const bool occupied = ::fstatat(at, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  // Even when replacing is allowed, a folder is never moved to the trash to make room.
  if (occupied && S_ISDIR(there.st_mode)) return fail(Translate(QStringLiteral("A folder of that name is in the way.")));
  if (occupied && !replacing) return fail(ErrorText(EEXIST));
  // Cleared so the caller sees an empty item when nothing was trashed.
  replaced = {};
  if (occupied) {
    QString trashError;
    if (!MoveEntryToTrash(at, folder.RealPath, name, replaced, trashError)) return fail(trashError);
  }
  // If something appeared at the name after the old entry was trashed, the rename fails instead of
  // overwriting it, and the trashed item is put back.
  if (RenameWithoutReplacing(at, temporary.constData(), at, name.constData()) != 0) {
    const QString reason = ErrorText(errno);
    QString ignored;
    if (!replaced.IsEmpty()) RestoreEntryFromTrash(replaced, at, name, ignored);
    replaced = {};
    return fail(reason);
  }
  struct stat copy {};
  ::fstatat(at, name.constData(), &copy, AT_SYMLINK_NOFOLLOW);
  // Read back from the renamed entry, for RemoveCopy to compare against later.
  written = WrittenFileOf(copy);
  return true;
}

bool TTreeWriter::LookAtEntry(const QByteArray& relative, TOpenFolder& folder, QByteArray& name, struct stat& info,
                              QString& error) {
  QByteArray folderPath;
  // The folder is opened without creating anything, so looking at a missing path leaves the tree
  // unchanged.
  std::tie(folderPath, name) = FolderAndName(relative);
  if (!IsNameOfAnEntry(name)) {
    error = ErrorText(EINVAL);
    return false;
  }
  folder = OpenFolder(folderPath, false, error);
  if (!folder.Fd) return false;
  if (::fstatat(folder.Fd.Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  error = ErrorText(errno);
  return false;
}

bool TTreeWriter::MoveToTrash(const QByteArray& relative, TTrashedItem& trashed, QString& error) {
  TOpenFolder folder;
  QByteArray name;
  struct stat info {};
  // LookAtEntry fails when nothing is there, so the trash only receives an existing entry.
  if (!LookAtEntry(relative, folder, name, info, error)) return false;
  return MoveEntryToTrash(folder.Fd.Get(), folder.RealPath, name, trashed, error);
}

bool TTreeWriter::RestoreFromTrash(const TTrashedItem& trashed, const QByteArray& relative, QString& error) {
  const auto [folderPath, name] = FolderAndName(relative);
  if (!IsNameOfAnEntry(name)) {
    error = ErrorText(EINVAL);
    return false;
  }
  struct stat info {};
  // Checked before OpenFolder, so no folders are created for an item that has gone from the trash.
  if (::lstat(trashed.FilesPath().constData(), &info) != 0) {
    error = Translate(QStringLiteral("It is no longer in the trash."));
    return false;
  }
  // Missing folders are made again, because the item's folder may have been removed since it was
  // trashed.
  const TOpenFolder folder = OpenFolder(folderPath, true, error);
  if (!folder.Fd) return false;
  return RestoreEntryFromTrash(trashed, folder.Fd.Get(), name, error);
}

// The file the link names takes the bytes: written beside it under a temporary name, the old file
// moved to the trash and the new one renamed into its place. It keeps the old file's owner and
// mode, and takes the source's modification time.
bool TTreeWriter::CopyThroughLink(const QByteArray& source, const QByteArray& link, TWrittenFile& written,
                                  TTrashedItem& replaced, QString& error) {
  char real[PATH_MAX];
  // The link is resolved completely; the file it ends at may lie anywhere, even outside the
  // compared folder.
  if (!::realpath(link.constData(), real)) {
    error = ErrorText(errno);
    return false;
  }
  const QByteArray target(real);
  const auto [targetFolder, targetName] = FolderAndName(target);
  // Example: the target "/f" gives the folder "", which is opened as "/".
  const QByteArray folderPath = targetFolder.isEmpty() ? QByteArray("/") : targetFolder;
  TFd folder(::open(folderPath.constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  TFd input(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat old {}, from {};
  if (!folder || !input || ::fstatat(folder.Get(), targetName.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(input.Get(), &from) != 0) {
    error = ErrorText(errno);
    return false;
  }
  // The file the link ends at must itself be regular, or there would be nothing to trash and put
  // back.
  if (!S_ISREG(old.st_mode) || !S_ISREG(from.st_mode)) {
    error = Translate(QStringLiteral("It is not a regular file."));
    return false;
  }
  const QByteArray temporary = TemporaryName(targetName);
  TFd output(::openat(folder.Get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!output) {
    error = ErrorText(errno);
    return false;
  }
  const timespec times[2] = {from.st_atim, from.st_mtim};
  // Owner and mode come from the old file, the times from the source. fsync always runs here
  // because the old file is trashed next.
  const bool copied = CopyBytes(input.Get(), output.Get()) && KeepOwnerAndMode(output.Get(), old) &&
                      ::futimens(output.Get(), times) == 0 && ::fsync(output.Get()) == 0;
  const int copyError = errno;
  const auto fail = [&](const QString& reason) {
    ::unlinkat(folder.Get(), temporary.constData(), 0);
    error = reason;
    return false;
  };
  if (!output.Close() || !copied) return fail(ErrorText(copied ? errno : copyError));
  // folderPath is link-free, as the trash record needs. On failure, fail is given the trash's own
  // message.
  if (!MoveEntryToTrash(folder.Get(), folderPath, targetName, replaced, error)) return fail(error);
  if (RenameWithoutReplacing(folder.Get(), temporary.constData(), folder.Get(), targetName.constData()) != 0) {
    const QString reason = ErrorText(errno);
    QString ignored;
    // A failed rename puts the old file back where the link still leads.
    RestoreEntryFromTrash(replaced, folder.Get(), targetName, ignored);
    replaced = {};
    return fail(reason);
  }
  struct stat copy {};
  ::fstatat(folder.Get(), targetName.constData(), &copy, AT_SYMLINK_NOFOLLOW);
  written = WrittenFileOf(copy);
  // A non-empty ThroughLink steers RemoveCopy and RestoreReplaced to the target instead of the
  // relative path.
  written.ThroughLink = target;
  return true;
}

bool TTreeWriter::RemoveCopy(const QByteArray& relative, const TWrittenFile& written, QString& error) {
  // A copy through a link is removed at its target, not at the link, which was never replaced.
  if (!written.ThroughLink.isEmpty()) return RemoveCopyThroughLink(written, error);
  TOpenFolder folder;
  QByteArray name;
  struct stat info {};
  if (!LookAtEntry(relative, folder, name, info, error)) return false;
  const TWrittenFile now = WrittenFileOf(info);
  // The recorded identity must match in full, so a file edited, replaced or renamed over since the
  // copy is left alone.
  if (!SameWrittenFile(now, written)) {
    error = Translate(QStringLiteral("It was changed since it was copied."));
    return false;
  }
  if (::unlinkat(folder.Fd.Get(), name.constData(), 0) != 0) {
    error = ErrorText(errno);
    return false;
  }
  return true;
}

// A copy written through a link is undone where it was written: removed unless it changed, and
// the old file put back in its place.
bool TTreeWriter::RemoveCopyThroughLink(const TWrittenFile& written, QString& error) {
  const auto [targetFolder, targetName] = FolderAndName(written.ThroughLink);
  TFd folder(::open((targetFolder.isEmpty() ? QByteArray("/") : targetFolder).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!folder || ::fstatat(folder.Get(), targetName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    error = ErrorText(errno);
    return false;
  }
  TWrittenFile now = WrittenFileOf(info);
  now.ThroughLink = written.ThroughLink;
  if (!SameWrittenFile(now, written)) {
    error = Translate(QStringLiteral("It was changed since it was copied."));
    return false;
  }
  if (::unlinkat(folder.Get(), targetName.constData(), 0) != 0) {
    error = ErrorText(errno);
    return false;
  }
  return true;
}

bool TTreeWriter::RestoreReplaced(const TTrashedItem& trashed, const QByteArray& relative, const TWrittenFile& written,
                                  QString& error) {
  // Without a link, what was replaced sits at the relative path itself.
  if (written.ThroughLink.isEmpty()) return RestoreFromTrash(trashed, relative, error);
  const auto [targetFolder, targetName] = FolderAndName(written.ThroughLink);
  TFd folder(::open((targetFolder.isEmpty() ? QByteArray("/") : targetFolder).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!folder) {
    error = ErrorText(errno);
    return false;
  }
  return RestoreEntryFromTrash(trashed, folder.Get(), targetName, error);
}

bool TTreeWriter::RemoveEmptyFolder(const QByteArray& relative) {
  const auto [folderPath, name] = FolderAndName(relative);
  QString error;
  const TOpenFolder folder = OpenFolder(folderPath, false, error);
  // AT_REMOVEDIR fails on a folder that still holds entries, which is how only an empty folder is
  // removed.
  return folder.Fd && IsNameOfAnEntry(name) && ::unlinkat(folder.Fd.Get(), name.constData(), AT_REMOVEDIR) == 0;
}

bool TTreeWriter::MakeFolder(const QByteArray& relative, QString& error) {
  // With create set, each missing folder on the way is made and recorded for TakeCreatedFolders.
  return bool(OpenFolder(relative, true, error).Fd);
}

void TTreeWriter::KeepFolderAttributes(const QByteArray& source, const QByteArray& relative) {
  struct stat from {};
  // Only a folder source is copied from; anything else leaves the folder as it is.
  if (::lstat(source.constData(), &from) != 0 || !S_ISDIR(from.st_mode)) return;
  QString error;
  const TOpenFolder folder = OpenFolder(relative, false, error);
  if (!folder.Fd) return;
  // The results are not checked: an owner or time that cannot be set leaves the folder with its
  // own.
  KeepOwnerAndMode(folder.Fd.Get(), from);
  const timespec times[2] = {from.st_atim, from.st_mtim};
  ::futimens(folder.Fd.Get(), times);
}

bool TTreeWriter::Exists(const QByteArray& relative) {
  TOpenFolder folder;
  QByteArray name;
  struct stat info {};
  QString error;
  return LookAtEntry(relative, folder, name, info, error);
}

// Returns the list and empties it, so each created folder is handed out once.
QList<QByteArray> TTreeWriter::TakeCreatedFolders() { return std::exchange(FCreated, {}); }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A return of 0 ends the loop as a failure, so a descriptor that accepts nothing cannot keep
    // it spinning.
    if (written <= 0) return false;
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Moves src to dst in one step, never over something that is there.
int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) {
  // RENAME_NOREPLACE checks and renames as one step. A file system that does not support the flag
  // gives EINVAL, and a kernel without renameat2 gives ENOSYS.
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system that cannot be asked so: look first.
  struct stat info {};
  // Here the look and the rename are two separate steps.
  if (::fstatat(toFolder, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(fromFolder, from, toFolder, to);
}
