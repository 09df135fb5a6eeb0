#pragma once
// Reading a file's bytes, with failures raised as EVarnoqueError naming the file.

#include <QByteArray>
#include <QString>

#include <functional>

// Told the count of bytes read so far while a file is read, a piece at a time; it may raise to
// stop the reading (a user who cancelled).
using TReadProgress = std::function<void(qint64 bytesRead)>;

// All bytes of the file, or at most maxBytes of its beginning when maxBytes is not negative.
QByteArray ReadFileBytes(const QString& path, qint64 maxBytes = -1, const TReadProgress& progress = {});

// A file that can be read to its end as a side: a regular file, or the null device, which stands
// for an empty side (git hands it over for a file that one of two versions does not have).
// Pipes and other devices are not: reading them might never end.
bool IsReadableFile(const QString& path);

// Where the two files' bytes first differ: the offset of the first byte that differs, or the
// shorter file's size when it is the beginning of the other; -1 when they hold the same bytes.
// Raises EVarnoqueError when either cannot be read.
qint64 FirstDifferingByte(const QString& leftPath, const QString& rightPath);
// Whether the files' bytes differ: files of other sizes do without being read.
bool FileBytesDiffer(const QString& leftPath, const QString& rightPath);

// The path as the user's system writes it, for messages.
QString DisplayPath(const QString& path);
