#include "workspace/alignment.h"

TDiffItems AlignSides(const QStringList& left, const QStringList& right, const TDiffOptions& options,
                      TKeyNumbering* numbering) {
  if (!numbering) return ComputeDiff(left, right, options);
  return ComputeDiffWithKeys(left, right, options, *numbering);
}
