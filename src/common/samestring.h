#pragma once
// Lines are shared between the sides, the undo snapshots, the background jobs and the grid, and a
// shared string is never changed in place. So while two strings both live, the same data and the
// same length mean the same text: a line that a change left alone is told from one it replaced
// without reading either.

#include <QString>

inline bool SameString(const QString& a, const QString& b) {
  return a.constData() == b.constData() && a.size() == b.size();
}
