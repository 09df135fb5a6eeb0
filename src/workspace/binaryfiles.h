#pragma once
// Two files that are not text and not documents, compared byte by byte.

#include <QString>

struct TBinaryComparison {
  qint64 LeftSize = 0;
  qint64 RightSize = 0;
  // The offset of the first byte that differs (the shorter file's size when it is the beginning
  // of the other); -1 when the files hold the same bytes.
  qint64 FirstDifference = -1;
  bool Differ() const { return FirstDifference >= 0; }
};

// Raises EVarnoqueError when either file cannot be read.
TBinaryComparison CompareBinaryFiles(const QString& leftPath, const QString& rightPath);

// "Binary files differ: ..." with both sizes and the offset, or "Binary files are identical ...".
QString BinaryComparisonText(const TBinaryComparison& comparison);
