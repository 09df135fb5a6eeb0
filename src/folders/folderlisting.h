#pragma once
// Listing two folder trees and pairing their files by relative path. Files are equal when their
// sizes are equal (and, when asked, their bytes); the later file of a differing pair is the newer
// one.

#include "diff/diffengine.h"

#include <QHash>
#include <QStringList>

#include <optional>

// What the listing found out about one file: its size (-1 when it could not be read) and its
// last-write time in milliseconds since the epoch (0 when it could not be read).
struct TFileFacts {
  qint64 Size = -1;
  qint64 ModifiedMs = 0;
};

// The relative paths of one tree (or of both), sorted in the user's collation without regard
// to case; a path equal to one already present, ignoring case, is not added again.
class TPathList {
public:
  // False when an equal path (ignoring case) is already present.
  bool Add(const QString& relativePath, const TFileFacts& facts = {});
  // Sorts the paths; positions are valid afterwards.
  void Sort();
  int IndexOf(const QString& relativePath) const;
  const QStringList& Paths() const { return FPaths; }
  const TFileFacts& Facts(int index) const { return FFacts[index]; }
  qsizetype Count() const { return FPaths.size(); }

private:
  QStringList FPaths;
  QList<TFileFacts> FFacts;  // per path
  QHash<QString, int> FPositions;  // case-folded path -> position in FPaths
};

// Adds every file below the folder (hidden ones included, links to folders followed once per
// descent) to the side list and the union list. A folder that cannot be read adds nothing. Bytes
// of a name that are not UTF-8 become U+DC80..U+DCFF, one for each byte, so that no name is
// lost or taken for another.
void ListFilesRecursive(const QString& root, const QString& folder, TPathList& side, TPathList& all);

// The file's size; -1 when no file is found at the path.
qint64 FileSizeOf(const QString& path);

// Which file of a differing pair was written later.
enum TNewerSide : quint8 { nsNone, nsLeft, nsRight };

struct TFolderComparison {
  QString Roots[2];          // the left and the right folder, as given
  qsizetype LeftFileCount = 0;
  qsizetype RightFileCount = 0;
  TDiffItems Items;
  QStringList Paths;         // per row: the relative path, shown on each side that has the file
  QList<TNewerSide> Newer;   // per row
  // Each tree's relative paths as that tree spells them, by LeftIndex and RightIndex.
  QStringList LeftPaths;
  QStringList RightPaths;
};

// With compareContents, files of equal size are also compared byte by byte; a pair whose bytes
// differ, or whose files cannot be read, is different.
TFolderComparison CompareFolderTrees(const QString& leftRoot, const QString& rightRoot, bool compareContents = false);

// A row whose file is on both sides: the folders compared, the row's path and the two files.
struct TFolderPair {
  QString LeftRoot;
  QString RightRoot;
  QString RelativePath;  // as the row shows it
  QString LeftPath;
  QString RightPath;
};

// The pair that a row shows; none for a row whose file is on one side only.
std::optional<TFolderPair> PairOfRow(const TFolderComparison& folders, qsizetype row);
