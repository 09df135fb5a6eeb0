/*
 * Takes a file's stamp with stat and compares stamps on all but the status-change time, so changes
 * of attributes alone do not count.
 */
#include "workspace/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {
qint64 Nanoseconds(const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }
}  // namespace

TFileStamp StampOf(const QString& path) {
  struct stat info {};
  // A failed stat, as for a missing path, yields the default stamp, whose Exists is false.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), Nanoseconds(info.st_mtim),
          Nanoseconds(info.st_ctim)};
}

bool SameContentStamp(const TFileStamp& a, const TFileStamp& b) {
  return a.Exists == b.Exists && a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
         a.ModifiedNs == b.ModifiedNs;
}
