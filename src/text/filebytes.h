#pragma once
// Reading a file's bytes, with failures raised as EVarnoqueError naming the file.

#include <QByteArray>
#include <QString>

// All bytes of the file, or at most maxBytes of its beginning when maxBytes is not negative.
QByteArray ReadFileBytes(const QString& path, qint64 maxBytes = -1);

// A file that can be read to its end as a side: a regular file, or the null device, which stands
// for an empty side (git hands it over for a file that one of two versions does not have).
// Pipes and other devices are not: reading them might never end.
bool IsReadableFile(const QString& path);

// The path as the user's system writes it, for messages.
QString DisplayPath(const QString& path);
