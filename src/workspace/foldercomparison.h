#pragma once
// The model of a folder comparison: the two trees listed and paired entry by entry (see
// folders/folderlisting.h), the option that compares equal-sized files byte by byte, the file
// pair of a row and the row of a path. The rows are the listing's, in its order; the comparison
// changes nothing on disk.

#include "folders/folderlisting.h"
#include "workspace/comparison.h"

#include <optional>

class TFolderComparisonModel : public TComparison {
  Q_OBJECT

public:
  using TComparison::TComparison;

  TComparisonKind Kind() const override { return ckFolders; }
  // The two folders.
  QStringList Paths() const override;
  bool HasDifferences() const override;
  // "Compared %d files (left folder, ...) vs %d files (right folder, ...)." and the counts of
  // what differs.
  QString StatusText() const override;

  // Lists both trees and pairs their entries; the rows follow (RowsChanged).
  void Compare(const QString& leftRoot, const QString& rightRoot);
  const TFolderComparison& Listing() const { return FListing; }
  const TDiffItems& Rows() const { return FListing.Items; }

  // Files of equal size are also compared byte by byte.
  bool CompareContents() const { return FCompareContents; }
  void SetCompareContents(bool on) { FCompareContents = on; }

  // The file pair of a row; none for a one-sided row.
  std::optional<TFolderPair> PairOfRow(int itemIndex) const;
  // The row that shows the relative path (in that spelling, else ignoring case); -1 when none.
  int RowOf(const QString& relativePath) const;

private:
  TFolderComparison FListing;
  bool FCompareContents = false;
};
