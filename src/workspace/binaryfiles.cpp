/*
 * Compares two files byte by byte and words the result. CompareBinaryFiles fills a
 * TBinaryComparison with the first differing offset and both sizes, which BinaryComparisonText
 * turns into a translated sentence.
 */
#include "workspace/binaryfiles.h"

#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"

#include <QFileInfo>

TBinaryComparison CompareBinaryFiles(const QString& leftPath, const QString& rightPath) {
  TBinaryComparison comparison;
  comparison.FirstDifference = FirstDifferingByte(leftPath, rightPath);
  // The sizes are read after the byte comparison and separately from it.
  comparison.LeftSize = QFileInfo(leftPath).size();
  comparison.RightSize = QFileInfo(rightPath).size();
  return comparison;
}

QString BinaryComparisonText(const TBinaryComparison& comparison) {
  // Identical files have the same size, so only the left size is shown.
  if (!comparison.Differ())
    return FormatText(Translate(QStringLiteral("Binary files are identical (%d bytes).")), {comparison.LeftSize});
  return FormatText(Translate(QStringLiteral("Binary files differ: %d bytes (left file) vs %d bytes (right file), "
                                             "first at byte offset %d.")),
                    {comparison.LeftSize, comparison.RightSize, comparison.FirstDifference});
}
