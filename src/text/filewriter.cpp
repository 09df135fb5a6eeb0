#include "text/filewriter.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void Fail(const char* format, const QVariantList& values) {
  throw EVarnoqueError(FormatText(Translate(QString::fromUtf8(format)), values));
}

[[noreturn]] void FailWriting(const QString& path, const QString& reason) {
  Fail("Cannot write the file \"%s\": %s", {DisplayPath(path), reason});
}

// The file a path names: a symbolic link is followed to the file it names, which is written.
QString ResolvedTarget(const QString& path) {
  QString target = path;
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    target = info.symLinkTarget();
  }
  return target;
}

struct TAttribute {
  QByteArray Name;
  QByteArray Value;
};

// What a save keeps of a file besides its content.
struct TFileProperties {
  uid_t Owner = 0;
  gid_t Group = 0;
  mode_t Mode = 0;
  nlink_t Links = 1;
  QList<TAttribute> Attributes;  // extended attributes, ACLs among them
};

QList<QByteArray> AttributeNames(int fd) {
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return {};
  QByteArray names(size, Qt::Uninitialized);
  const ssize_t got = ::flistxattr(fd, names.data(), size_t(names.size()));
  if (got <= 0) return {};
  names.truncate(got);
  QList<QByteArray> list = names.split('\0');
  list.removeAll(QByteArray());
  return list;
}

QList<TAttribute> AttributesOf(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // A file nobody may read can still be listed through its path.
  const auto get = [&](const QByteArray& name, char* value, size_t size) {
    return fd >= 0 ? ::fgetxattr(fd, name.constData(), value, size) : ::getxattr(path.constData(), name.constData(), value, size);
  };
  QList<QByteArray> names;
  if (fd >= 0) {
    names = AttributeNames(fd);
  } else {
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size > 0) {
      QByteArray all(size, Qt::Uninitialized);
      const ssize_t got = ::listxattr(path.constData(), all.data(), size_t(all.size()));
      if (got > 0) names = all.first(got).split('\0');
      names.removeAll(QByteArray());
    }
  }
  QList<TAttribute> attributes;
  for (const QByteArray& name : names) {
    const ssize_t size = get(name, nullptr, 0);
    if (size < 0) continue;
    QByteArray value(size, Qt::Uninitialized);
    const ssize_t got = get(name, value.data(), size_t(value.size()));
    if (got < 0) continue;
    value.truncate(got);
    attributes.append({name, value});
  }
  if (fd >= 0) ::close(fd);
  return attributes;
}

std::optional<TFileProperties> PropertiesOf(const QString& target) {
  const QByteArray path = QFile::encodeName(target);
  struct stat st = {};
  if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return TFileProperties{st.st_uid, st.st_gid, st.st_mode, st.st_nlink, AttributesOf(path)};
}

// A new file can be made beside the file, and renamed over it.
bool FolderWritable(const QString& target) {
  return ::access(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), W_OK | X_OK) == 0;
}

// Gives the newly written file at fd the old file's properties; the message for the property it
// could not give, or none.
std::optional<QString> GiveProperties(int fd, const QString& target, const TFileProperties& old) {
  const QString shown = DisplayPath(target);
  struct stat now = {};
  if (::fstat(fd, &now) != 0) return FormatText(Translate(QStringLiteral("Cannot write the file \"%s\": %s")), {shown, ErrorText(errno)});
  if ((now.st_uid != old.Owner || now.st_gid != old.Group) && ::fchown(fd, old.Owner, old.Group) != 0)
    return FormatText(Translate(QStringLiteral("Cannot save \"%s\" without changing its owner or group: %s")),
                      {shown, ErrorText(errno)});
  // The new file may have been given attributes of its own (a folder's default ACL): only the
  // old file's stay.
  for (const QByteArray& name : AttributeNames(fd)) {
    const bool kept = std::any_of(old.Attributes.cbegin(), old.Attributes.cend(),
                                  [&name](const TAttribute& attribute) { return attribute.Name == name; });
    if (!kept && ::fremovexattr(fd, name.constData()) != 0)
      return FormatText(Translate(QStringLiteral("Cannot save \"%s\" without losing its extended attributes or ACLs: %s")),
                        {shown, ErrorText(errno)});
  }
  for (const TAttribute& attribute : old.Attributes) {
    if (::fsetxattr(fd, attribute.Name.constData(), attribute.Value.constData(), size_t(attribute.Value.size()), 0) != 0)
      return FormatText(Translate(QStringLiteral("Cannot save \"%s\" without losing its extended attributes or ACLs: %s")),
                        {shown, ErrorText(errno)});
  }
  // Last: a change of owner takes the setuid and setgid bits away.
  if (::fchmod(fd, old.Mode & 07777) != 0)
    return FormatText(Translate(QStringLiteral("Cannot save \"%s\" without losing its mode bits: %s")), {shown, ErrorText(errno)});
  return std::nullopt;
}

std::atomic<int> gWritesUnderWay{0};
std::atomic<int> gDeferredSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from signal handlers");

// Counts a write of a file (a new version or in place) while it runs; a termination signal that
// came meanwhile ends the process once it is done, so no file is left half-written and no new
// version left beside its file.
class TWriteUnderWay {
public:
  TWriteUnderWay() { ++gWritesUnderWay; }
  ~TWriteUnderWay() {
    if (--gWritesUnderWay == 0) {
      if (const int signal = gDeferredSignal.exchange(0)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
      }
    }
  }
};

void WriteAll(QSaveFile& file, const QString& path, QByteArrayView bytes) {
  // A write may take only part of the bytes (a full disk, a size limit); the rest is written
  // again until it goes through or the device reports why it cannot.
  while (!bytes.isEmpty()) {
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written <= 0) FailWriting(path, file.errorString());
    bytes = bytes.sliced(written);
  }
}

void WriteAll(int fd, const QString& path, QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) FailWriting(path, ErrorText(written < 0 ? errno : ENOSPC));
    bytes = bytes.sliced(written);
  }
}

// Writes a new file and puts it in the old one's place; false (nothing written) when the new file
// could not be given the old one's properties, with the reason in `lost`.
bool WriteReplacing(const QString& target, const TContentWriter& content, const TFileProperties* old, QString& lost) {
  const TWriteUnderWay underWay;
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) FailWriting(target, file.errorString());
  content([&](QByteArrayView bytes) { WriteAll(file, target, bytes); });
  // The last bytes may still sit in the buffer: a disk that is full fails their flush, and the
  // commit must not put the short file in place of the previous one.
  if (!file.flush()) FailWriting(target, file.errorString());
  if (old) {
    if (const std::optional<QString> failure = GiveProperties(int(file.handle()), target, *old)) {
      file.cancelWriting();
      lost = *failure;
      return false;
    }
  }
  if (!file.commit()) FailWriting(target, file.errorString());
  return true;
}

// Copies everything from one open file to another, from the start; the number of bytes.
qint64 CopyContent(int from, int to, const QString& fromPath, const QString& toPath) {
  if (::lseek(from, 0, SEEK_SET) < 0) FailWriting(fromPath, ErrorText(errno));
  if (::lseek(to, 0, SEEK_SET) < 0) FailWriting(toPath, ErrorText(errno));
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWriting(toPath, ErrorText(errno));
    if (got == 0) return total;
    WriteAll(to, toPath, QByteArrayView(buffer.constData(), got));
    total += got;
  }
}

void FinishInPlace(int fd, const QString& path, qint64 size) {
  if (::ftruncate(fd, off_t(size)) != 0 || ::fsync(fd) != 0) FailWriting(path, ErrorText(errno));
}

// The old content, copied into the user's data folder and on disk before the file is touched.
class TSafeCopy {
public:
  explicit TSafeCopy(const QString& target) {
    QString folder;
    try {
      folder = PrivateDataFolder(QStringLiteral("safe-copies"));
    } catch (const EVarnoqueError& error) {
      Fail("Cannot save \"%s\": no safe copy of its old content could be made in \"%s\": %s",
           {DisplayPath(target), DisplayPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), error.Message()});
    }
    FFile.setFileTemplate(folder + QLatin1Char('/') + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    FFile.setAutoRemove(false);
    const int source = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
    const int error = errno;
    try {
      if (source < 0) FailWriting(target, ErrorText(error));
      if (!FFile.open()) FailWriting(FFile.fileTemplate(), FFile.errorString());
      CopyContent(source, int(FFile.handle()), target, FFile.fileName());
      if (::fsync(int(FFile.handle())) != 0) FailWriting(FFile.fileName(), ErrorText(errno));
    } catch (const EVarnoqueError& failure) {
      if (source >= 0) ::close(source);
      if (FFile.isOpen()) FFile.remove();
      Fail("Cannot save \"%s\": no safe copy of its old content could be made in \"%s\": %s",
           {DisplayPath(target), DisplayPath(folder), failure.Message()});
    }
    ::close(source);
  }
  int Handle() { return int(FFile.handle()); }
  QString Path() const { return FFile.fileName(); }
  void Remove() { FFile.remove(); }

private:
  QTemporaryFile FFile;
};

// ---------------------------------------------------------------------------------------------
// The journal of an in-place write: written (and on disk) beside the safe copy before the file is
// touched, removed once the write ended either way. One left behind by a program that no longer
// runs names a file that may hold neither its old nor its new content.

constexpr quint32 kJournalMagic = 0x564A524E;  // "VJRN"
constexpr quint32 kJournalVersion = 1;
const QString kJournalSuffix = QStringLiteral(".journal");

QString LockOf(const QString& journal) { return journal + QStringLiteral(".lock"); }

class TJournal {
public:
  TJournal(const QString& target, const QString& copy) : FPath(copy + kJournalSuffix), FLock(LockOf(FPath)) {
    FLock.setStaleLockTime(0);
    FLock.tryLock(0);
    QSaveFile file(FPath);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
      ::fchmod(int(file.handle()), 0600);
      QDataStream out(&file);
      out.setVersion(QDataStream::Qt_6_0);
      out << kJournalMagic << kJournalVersion << QFileInfo(target).absoluteFilePath() << copy;
      written = out.status() == QDataStream::Ok && file.flush() && ::fsync(int(file.handle())) == 0 && file.commit();
    }
    if (!written) {
      FLock.unlock();
      FailWriting(target, Translate(QStringLiteral("no record of the write could be kept beside the safe copy")));
    }
  }
  void Remove() {
    QFile::remove(FPath);
    FLock.unlock();
  }

private:
  QString FPath;
  QLockFile FLock;
};

// Tests hold an in-place write between its pieces: with VARNOQUE_TEST_WRITE_GATE naming a FIFO,
// each piece is announced on standard error and waits for a byte from the FIFO.
constexpr qsizetype kGatedPiece = 64 * 1024;

void PassGate(qint64 piece) {
  static const QByteArray gate = qgetenv("VARNOQUE_TEST_WRITE_GATE");
  static int fd = -1;
  if (gate.isEmpty()) return;
  std::fprintf(stderr, "in-place piece %lld\n", static_cast<long long>(piece));
  std::fflush(stderr);
  if (fd < 0) fd = ::open(gate.constData(), O_RDONLY | O_CLOEXEC);
  char byte = 0;
  while (fd >= 0 && ::read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

void WriteInPlacePieces(int fd, const QString& path, QByteArrayView bytes, qint64& pieces) {
  if (qEnvironmentVariableIsEmpty("VARNOQUE_TEST_WRITE_GATE")) return WriteAll(fd, path, bytes);
  while (!bytes.isEmpty()) {
    PassGate(pieces++);
    const qsizetype size = std::min(bytes.size(), kGatedPiece);
    WriteAll(fd, path, bytes.first(size));
    bytes = bytes.sliced(size);
  }
}

QString ReasonOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EVarnoqueError& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
  } catch (...) {
  }
  return {};
}

void WriteInPlace(const QString& target, const TFileProperties& old, const TContentWriter& content,
                  const QString& lostByReplacing) {
  // Writing takes the setuid and setgid bits away, and only the owner may give them back.
  if ((old.Mode & (S_ISUID | S_ISGID)) != 0 && ::geteuid() != 0 && ::geteuid() != old.Owner)
    Fail("Cannot save \"%s\" without losing its mode bits: %s", {DisplayPath(target), ErrorText(EPERM)});
  const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    if (!lostByReplacing.isEmpty()) throw EVarnoqueError(lostByReplacing);
    FailWriting(target, ErrorText(errno));
  }
  const auto closeFile = qScopeGuard([fd] { ::close(fd); });
  TSafeCopy copy(target);
  std::optional<TJournal> journal;
  try {
    journal.emplace(target, copy.Path());
  } catch (...) {
    copy.Remove();
    throw;
  }
  const TWriteUnderWay underWay;
  try {
    if (::lseek(fd, 0, SEEK_SET) < 0) FailWriting(target, ErrorText(errno));
    qint64 written = 0, pieces = 0;
    content([&](QByteArrayView bytes) {
      WriteInPlacePieces(fd, target, bytes, pieces);
      written += bytes.size();
    });
    FinishInPlace(fd, target, written);
  } catch (...) {
    // The old content goes back; only where that fails too are the copy and the journal left,
    // for the user and the next start.
    const std::exception_ptr failure = std::current_exception();
    try {
      FinishInPlace(fd, target, CopyContent(copy.Handle(), fd, copy.Path(), target));
    } catch (const EVarnoqueError&) {
      Fail("Writing \"%s\" failed (%s). Its old content is kept in \"%s\".",
           {DisplayPath(target), ReasonOf(failure), DisplayPath(copy.Path())});
    }
    copy.Remove();
    journal->Remove();
    std::rethrow_exception(failure);
  }
  struct stat now = {};
  if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != (old.Mode & 07777)) ::fchmod(fd, old.Mode & 07777);
  copy.Remove();
  journal->Remove();
}

// A FIFO, a character device or a terminal takes the bytes as a shell's redirection gives them:
// opened for writing and written, never truncated, replaced or renamed. A FIFO that no program
// reads is refused rather than waited on; anything else that is no regular file is refused.
void WriteIntoSpecialFile(const QString& path, mode_t kind, const TContentWriter& content) {
  const bool fifo = S_ISFIFO(kind);
  if (!fifo && !S_ISCHR(kind))
    FailWriting(path, Translate(QStringLiteral("it is neither a regular file, a FIFO nor a character device")));
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
  if (fd < 0 && fifo && errno == ENXIO) FailWriting(path, Translate(QStringLiteral("no program reads from this FIFO")));
  if (fd < 0) FailWriting(path, ErrorText(errno));
  auto closeFile = qScopeGuard([fd] { ::close(fd); });
  // Once a reader is there, a slow one holds the writer back as it would hold a shell's.
  if (fifo) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  content([&](QByteArrayView bytes) { WriteAll(fd, path, bytes); });
  closeFile.dismiss();
  if (::close(fd) != 0 && errno != EINTR) FailWriting(path, ErrorText(errno));
}

}  // namespace

void WriteFileKeepingProperties(const QString& path, const TContentWriter& content) {
  // The kernel follows the links to what the path names, /proc's links to open files included.
  struct stat named = {};
  if (::stat(QFile::encodeName(path).constData(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
    return WriteIntoSpecialFile(path, named.st_mode, content);
  const QString target = ResolvedTarget(path);
  const std::optional<TFileProperties> old = PropertiesOf(target);
  QString lost;
  if (!old) {
    WriteReplacing(target, content, nullptr, lost);
    return;
  }
  // A new file would be a name of its own, or could not be made beside the old one.
  if (old->Links > 1 || !FolderWritable(target)) return WriteInPlace(target, *old, content, QString());
  if (!WriteReplacing(target, content, &*old, lost)) WriteInPlace(target, *old, content, lost);
}

QString PrivateDataFolder(const QString& name) {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (base.isEmpty()) Fail("Cannot make the folder \"%s\": %s", {name, ErrorText(ENOENT)});
  const QString folder = base + QLatin1Char('/') + name;
  for (const QString& level : {base, folder}) {
    const QByteArray encoded = QFile::encodeName(level);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST && !QDir().mkpath(level))
      Fail("Cannot make the folder \"%s\": %s", {DisplayPath(level), ErrorText(errno)});
    if (::chmod(encoded.constData(), 0700) != 0)
      Fail("Cannot make the folder \"%s\": %s", {DisplayPath(level), ErrorText(errno)});
  }
  return folder;
}

bool FileWriteUnderWay() { return gWritesUnderWay.load() > 0; }

bool EndAfterFileWrite(int signal) {
  if (gWritesUnderWay.load() == 0) return false;
  gDeferredSignal.store(signal);
  return true;
}

QList<TInterruptedSave> InterruptedSaves() {
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/safe-copies"));
  QList<TInterruptedSave> found;
  for (const QString& name : folder.entryList({QLatin1Char('*') + kJournalSuffix}, QDir::Files)) {
    const QString journal = folder.filePath(name);
    // A running program holds the lock of its journal while it writes.
    QLockFile lock(LockOf(journal));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) continue;
    lock.unlock();
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) continue;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    TInterruptedSave save{journal, {}, {}};
    in >> magic >> version >> save.Target >> save.SafeCopy;
    // The copy named must be the one beside the journal, nothing elsewhere.
    if (in.status() != QDataStream::Ok || magic != kJournalMagic || version != kJournalVersion ||
        save.SafeCopy + kJournalSuffix != journal || !QFileInfo(save.SafeCopy).isFile())
      continue;
    found.append(save);
  }
  return found;
}

void RepairInterruptedSave(const TInterruptedSave& save) {
  const QByteArray target = QFile::encodeName(save.Target);
  const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) FailWriting(save.Target, ErrorText(errno));
  const auto closeFile = qScopeGuard([fd] { ::close(fd); });
  const int copy = ::open(QFile::encodeName(save.SafeCopy).constData(), O_RDONLY | O_CLOEXEC);
  if (copy < 0) FailWriting(save.Target, ErrorText(errno));
  const auto closeCopy = qScopeGuard([copy] { ::close(copy); });
  FinishInPlace(fd, save.Target, CopyContent(copy, fd, save.SafeCopy, save.Target));
  ForgetInterruptedSave(save);
}

void ForgetInterruptedSave(const TInterruptedSave& save) {
  QFile::remove(save.Journal);
  QFile::remove(save.SafeCopy);
}
