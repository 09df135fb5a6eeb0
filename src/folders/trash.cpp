#include "folders/trash.h"

#include "folders/treewriter.h"
#include "i18n/translations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names tried for one item before giving up.
constexpr int kMostNames = 1000;
// The longest name in files/: its record's name adds ".trashinfo" and must still be a name.
constexpr qsizetype kLongestName = NAME_MAX - qsizetype(sizeof ".trashinfo" - 1);
constexpr size_t kCopyBlock = 256 * 1024;

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class TFd {
public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }

private:
  int FFd;
};

// A folder of the user's own, not a link (unless links may be followed, as in the user's home):
// made (0700) when it is missing and may be made.
bool IsOwnFolder(const QByteArray& path, bool create, bool followLinks = false) {
  const auto look = [&](struct stat& info) {
    return (followLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) == 0;
  };
  struct stat info {};
  if (!look(info)) {
    if (errno != ENOENT || !create || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)) return false;
    if (!look(info)) return false;
  }
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// A trash folder that can take items: its own, with files/ and info/ of its own in it.
bool IsUsableTrash(const QByteArray& trash, bool create, bool followLinks = false) {
  return IsOwnFolder(trash, create, followLinks) && IsOwnFolder(trash + "/files", true, followLinks) &&
         IsOwnFolder(trash + "/info", true, followLinks);
}

// Makes the folders on the way to the home trash, as the user's data folder would be made.
bool MakeHomeTrash(const QByteArray& trash) {
  const QByteArray parent = trash.left(trash.lastIndexOf('/'));
  QDir().mkpath(QFile::decodeName(parent));
  return IsUsableTrash(trash, true, true);
}

// The mount point of the file system the folder lies on: the highest folder above it on the same
// device.
QByteArray TopFolderOf(const QByteArray& folderPath, dev_t device) {
  QByteArray top = folderPath;
  while (top.size() > 1) {
    const qsizetype slash = top.lastIndexOf('/');
    const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
    struct stat info {};
    if (::stat(parent.constData(), &info) != 0 || info.st_dev != device) break;
    top = parent;
  }
  return top;
}

// The trash of a file system other than the home's; empty when neither kind can be used.
QByteArray TopTrashOf(const QByteArray& top) {
  const QByteArray base = top == "/" ? QByteArray() : top;
  const QByteArray uid = QByteArray::number(quint64(::geteuid()));
  // An administrator's .Trash counts only as a real, sticky folder: anyone may write in it.
  struct stat shared {};
  const QByteArray sharedTrash = base + "/.Trash";
  if (::lstat(sharedTrash.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) &&
      IsUsableTrash(sharedTrash + '/' + uid, true))
    return sharedTrash + '/' + uid;
  const QByteArray ownTrash = base + "/.Trash-" + uid;
  if (IsUsableTrash(ownTrash, true)) return ownTrash;
  return {};
}

// A name cut to at most the length, not inside a UTF-8 character.
QByteArray CutName(const QByteArray& name, qsizetype length) {
  if (name.size() <= length) return name;
  qsizetype end = length;
  while (end > 0 && (uchar(name[end]) & 0xC0) == 0x80) --end;
  return name.left(end);
}

// The name in files/ for the try: the entry's own name, then "name.2", "name.3", ... before any
// extension, each short enough for its record's name.
QByteArray CandidateName(const QByteArray& name, int attempt) {
  if (attempt == 0) return CutName(name, kLongestName);
  const QByteArray suffix = '.' + QByteArray::number(attempt + 1);
  qsizetype dot = name.lastIndexOf('.');
  if (dot <= 0 || name.size() - dot > 16) dot = name.size();
  const QByteArray extension = name.mid(dot);
  return CutName(name.left(dot), kLongestName - suffix.size() - extension.size()) + suffix + extension;
}

// Reserves the name with its record, made without replacing anything; false (with errno) when
// the name is taken or the record cannot be written.
bool WriteRecord(const QByteArray& trash, const QByteArray& name, const QByteArray& path) {
  const QByteArray record = "[Trash Info]\nPath=" + TrashInfoPath(path) + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
                            '\n';
  const QByteArray infoPath = trash + "/info/" + name + ".trashinfo";
  const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, record.constData(), size_t(record.size()));
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    ::unlink(infoPath.constData());
    errno = error;
    return false;
  }
  return true;
}

// The owner, mode and times of an entry given to its copy (the owner where the process may set
// it; setuid and setgid only with it).
bool KeepAttributes(int folder, const char* name, const struct stat& from) {
  const bool link = S_ISLNK(from.st_mode);
  const bool owned = ::fchownat(folder, name, from.st_uid, from.st_gid, AT_SYMLINK_NOFOLLOW) == 0;
  if (!link) {
    const mode_t mode = from.st_mode & (owned ? 07777 : 01777);
    if (::fchmodat(folder, name, mode, 0) != 0) return false;
  }
  const timespec times[2] = {from.st_atim, from.st_mtim};
  return ::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CopyEntry(int fromFolder, const char* name, int toFolder, const char* toName);

bool CopyFolderContents(int from, int to) {
  DIR* dir = ::fdopendir(::dup(from));
  if (!dir) return false;
  std::vector<QByteArray> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.push_back(name);
  }
  const int readError = errno;
  ::closedir(dir);
  if (readError != 0) {
    errno = readError;
    return false;
  }
  for (const QByteArray& name : names)
    if (!CopyEntry(from, name.constData(), to, name.constData())) return false;
  return true;
}

// Copies an entry whole, not following links: a folder with everything in it, a link as a link,
// a named pipe or device as one; each with its owner, mode and times.
bool CopyEntry(int fromFolder, const char* name, int toFolder, const char* toName) {
  struct stat info {};
  if (::fstatat(fromFolder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    if (::mkdirat(toFolder, toName, 0700) != 0) return false;
    const TFd from(::openat(fromFolder, name, O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC));
    const TFd to(::openat(toFolder, toName, O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC));
    if (!from || !to || !CopyFolderContents(from.Get(), to.Get())) return false;
  } else if (S_ISLNK(info.st_mode)) {
    QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
    const ssize_t length = ::readlinkat(fromFolder, name, target.data(), size_t(target.size()));
    if (length < 0) return false;
    target.truncate(qsizetype(length));
    if (::symlinkat(target.constData(), toFolder, toName) != 0) return false;
  } else if (S_ISREG(info.st_mode)) {
    const TFd from(::openat(fromFolder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const TFd to(::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!from || !to) return false;
    std::vector<char> block(kCopyBlock);
    for (;;) {
      const ssize_t got = ::read(from.Get(), block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || (got > 0 && !WriteAll(to.Get(), block.data(), size_t(got)))) return false;
      if (got == 0) break;
    }
    if (::fsync(to.Get()) != 0) return false;
  } else if (::mknodat(toFolder, toName, info.st_mode, info.st_rdev) != 0) {
    return false;
  }
  return KeepAttributes(toFolder, toName, info);
}

// Removes an entry and, for a folder, everything in it; links are removed, never followed.
bool RemoveEntry(int folder, const char* name) {
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    const TFd inner(::openat(folder, name, O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC));
    if (!inner) return false;
    DIR* dir = ::fdopendir(::dup(inner.Get()));
    if (!dir) return false;
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray entryName(entry->d_name);
      if (entryName != "." && entryName != "..") names.push_back(entryName);
    }
    ::closedir(dir);
    for (const QByteArray& entryName : names)
      if (!RemoveEntry(inner.Get(), entryName.constData())) return false;
    return ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
  }
  return ::unlinkat(folder, name, 0) == 0;
}

// Moves an entry to another folder under the name, never over anything: renamed on one file
// system, else copied whole and then removed. errno tells why it failed. A copy is kept when the
// entry could be removed only in part (`keptCopy`), so that nothing is lost; else nothing is left
// under the new name.
bool MoveEntry(int folder, const QByteArray& name, int to, const QByteArray& toName, bool sameDevice,
               bool& keptCopy) {
  keptCopy = false;
  // One file system seen through two mount points cannot rename across them: copied then too.
  if (sameDevice && RenameWithoutReplacing(folder, name.constData(), to, toName.constData()) == 0) return true;
  if (sameDevice && errno != EXDEV) return false;
  struct stat there {};
  if (::fstatat(to, toName.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  if (!CopyEntry(folder, name.constData(), to, toName.constData())) {
    const int error = errno;
    RemoveEntry(to, toName.constData());
    errno = error;
    return false;
  }
  if (!RemoveEntry(folder, name.constData())) {
    const int error = errno;
    // A file, link or pipe is removed whole or not at all: then the copy goes again. A folder may
    // have lost part of what it held, which the copy keeps.
    struct stat left {};
    keptCopy = ::fstatat(folder, name.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(left.st_mode);
    if (!keptCopy) RemoveEntry(to, toName.constData());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace

QByteArray HomeTrashFolder() {
  const QByteArray data = qgetenv("XDG_DATA_HOME");
  if (!data.isEmpty() && data.startsWith('/')) return data + "/Trash";
  return QFile::encodeName(QDir::homePath()) + "/.local/share/Trash";
}

QByteArray TrashInfoPath(const QByteArray& path) { return path.toPercentEncoding("/"); }

QByteArray PathOfTrashInfo(const QByteArray& encoded) { return QByteArray::fromPercentEncoding(encoded); }

bool MoveEntryToTrash(int folder, const QByteArray& folderPath, const QByteArray& name, TTrashedItem& item,
                      QString& error) {
  struct stat info {};
  if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    error = ErrorText(errno);
    return false;
  }
  const QByteArray path = (folderPath == "/" ? QByteArray() : folderPath) + '/' + name;
  const QByteArray home = HomeTrashFolder();
  struct stat homeInfo {};
  const bool homeUsable = MakeHomeTrash(home) && ::stat(home.constData(), &homeInfo) == 0;
  QByteArray trash;
  QByteArray recorded = path;
  bool sameDevice = true;
  if (homeUsable && homeInfo.st_dev == info.st_dev) {
    trash = home;
  } else {
    const QByteArray top = TopFolderOf(folderPath, info.st_dev);
    trash = TopTrashOf(top);
    if (!trash.isEmpty()) {
      recorded = path.mid(top == "/" ? 1 : top.size() + 1);
    } else if (homeUsable) {
      trash = home;
      sameDevice = false;
    } else {
      error = Translate(QStringLiteral("The desktop's trash cannot be used."));
      return false;
    }
  }
  const TFd files(::open((trash + "/files").constData(), O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC));
  if (!files) {
    error = ErrorText(errno);
    return false;
  }
  for (int attempt = 0; attempt < kMostNames; ++attempt) {
    const QByteArray trashName = CandidateName(name, attempt);
    if (!WriteRecord(trash, trashName, recorded)) {
      if (errno == EEXIST) continue;
      error = ErrorText(errno);
      return false;
    }
    bool keptCopy = false;
    if (MoveEntry(folder, name, files.Get(), trashName, sameDevice, keptCopy)) {
      item = {trash, trashName};
      return true;
    }
    const int putError = errno;
    if (keptCopy) {
      error = Translate(QStringLiteral("It could be removed only in part; a whole copy is in the trash.")) +
              QLatin1Char(' ') + ErrorText(putError);
      return false;
    }
    ::unlink((trash + "/info/" + trashName + ".trashinfo").constData());
    // A name taken in files/ without a record: the next name.
    if (putError == EEXIST) continue;
    error = ErrorText(putError);
    return false;
  }
  error = Translate(QStringLiteral("The trash holds too many items of that name."));
  return false;
}

bool RestoreEntryFromTrash(const TTrashedItem& item, int folder, const QByteArray& name, QString& error) {
  const TFd files(::open((item.TrashFolder + "/files").constData(), O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!files || ::fstatat(files.Get(), item.Name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    error = Translate(QStringLiteral("It is no longer in the trash."));
    return false;
  }
  struct stat there {};
  const bool sameDevice = ::fstat(folder, &there) == 0 && there.st_dev == info.st_dev;
  bool keptCopy = false;
  if (!MoveEntry(files.Get(), item.Name, folder, name, sameDevice, keptCopy)) {
    error = ErrorText(errno);
    return false;
  }
  ::unlink(item.InfoPath().constData());
  return true;
}
