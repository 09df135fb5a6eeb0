#include "workspace/foldercomparison.h"

#include "workspace/statistics.h"

QStringList TFolderComparisonModel::Paths() const { return {FListing.Roots[0], FListing.Roots[1]}; }

bool TFolderComparisonModel::HasDifferences() const { return ::HasDifferences(FListing.Items); }

QString TFolderComparisonModel::StatusText() const { return FolderStatusText(FListing); }

void TFolderComparisonModel::Compare(const QString& leftRoot, const QString& rightRoot) {
  FListing = CompareFolderTrees(leftRoot, rightRoot, FCompareContents);
  emit RowsChanged();
}

std::optional<TFolderPair> TFolderComparisonModel::PairOfRow(int itemIndex) const {
  return ::PairOfRow(FListing, itemIndex);
}

int TFolderComparisonModel::RowOf(const QString& relativePath) const {
  // Case twins are rows of their own: the exact spelling first.
  const qsizetype exact = FListing.Paths.indexOf(relativePath);
  if (exact >= 0) return int(exact);
  for (int row = 0; row < FListing.Paths.size(); ++row)
    if (FListing.Paths[row].compare(relativePath, Qt::CaseInsensitive) == 0) return row;
  return -1;
}
