#pragma once
// What a document may cost before it is refused: a damaged or hostile file stops within seconds,
// holding at most a few hundred megabytes, instead of filling the memory.

#include <QtGlobal>

namespace documentlimits {
// One part of a zip container inflated: the text of a very large document fits easily.
constexpr qint64 kMaxEntryBytes = 64ll << 20;
// All the parts read from one container together.
constexpr qint64 kMaxInflatedBytes = 256ll << 20;
// Entries in one container: real documents have dozens, large books a few thousand.
constexpr qint64 kMaxEntries = 20000;
// Elements inside elements in one XML part.
constexpr int kMaxXmlDepth = 256;
// Pages of a PDF document.
constexpr int kMaxPages = 20000;
// The text of one document (held once more as lines).
constexpr qint64 kMaxTextBytes = 128ll << 20;
// Empty cells a spreadsheet row or table may ask to repeat: a row of a million empty cells is noise.
constexpr int kMaxRepeatedCells = 1000;
constexpr int kMaxColumns = 16384;
}  // namespace documentlimits
