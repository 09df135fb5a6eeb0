#pragma once
// What identifies one state of a file on disk, to notice that it changed since. Qt Core only.

#include <QString>

// Where a file lives, its size and its times.
struct TFileStamp {
  bool Exists = false;
  quint64 Device = 0;
  quint64 Inode = 0;
  qint64 Size = 0;
  qint64 ModifiedNs = 0;
  qint64 ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The file's present state; none (Exists false) when nothing is at the path.
TFileStamp StampOf(const QString& path);

// The file at the same place with the same size and modification time: its bytes, as far as can
// be told without reading them, are the same. Changes of its attributes alone do not count.
bool SameContentStamp(const TFileStamp& a, const TFileStamp& b);
