#pragma once
// Reading a side's lines in ascending order, whether they are held as a list of strings or as
// UTF-8 in one buffer: the passes that serve both forms are written once over a reader.

#include "diff/utf8lines.h"

#include <QStringList>
#include <QStringView>

// Lines of a list, read in ascending order as rows need them.
class TListReader {
public:
  explicit TListReader(const QStringList& lines) : FLines(lines) {}
  QStringView Line(qsizetype index) const { return FLines[index]; }

private:
  const QStringList& FLines;
};

inline TListReader ReaderOf(const QStringList& lines) { return TListReader(lines); }
inline TUtf8Lines::TCursor ReaderOf(const TUtf8Lines& lines) { return TUtf8Lines::TCursor(lines); }
