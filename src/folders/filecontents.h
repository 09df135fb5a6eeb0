#pragma once
// Comparing two files byte by byte.

#include <QByteArray>

#include <utility>
#include <vector>

// Whether the two files hold the same bytes. They are read side by side, block by block, and the
// reading stops at the first block that differs. False when either file cannot be opened or read.
// The paths are the file system's own bytes.
bool SameFileBytes(const QByteArray& leftPath, const QByteArray& rightPath);

using TPathPair = std::pair<QByteArray, QByteArray>;

// SameFileBytes of every pair (1 for the same bytes, else 0), read on several threads at once.
std::vector<char> SameFileBytesOfPairs(const std::vector<TPathPair>& pairs);
