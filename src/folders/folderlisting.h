#pragma once
// Listing two folder trees and pairing their entries by relative path. Files are equal when their
// sizes are equal (and, when asked, their bytes); symbolic links are equal when their targets
// are; an entry that cannot be read is never equal. The later file of a differing pair is the
// newer one.

#include "diff/diffengine.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>

// What the listing found out about one entry: its size (-1 when it could not be read) and its
// last-write time in milliseconds since the epoch (0 when it could not be read).
struct TFileFacts {
  qint64 Size = -1;
  qint64 ModifiedMs = 0;
};

// What a tree holds at a relative path.
enum TEntryKind : quint8 {
  ekFile,        // a file (or a named pipe, a device: anything but a folder or a link)
  ekLink,        // a symbolic link that is not followed: to a file, to nothing, or to a folder
                 // listed already
  ekUnreadable,  // a folder or file that cannot be read
};

struct TFolderEntry {
  QString Path;  // relative to the root, '/' between names; "." for a root that cannot be read
  TEntryKind Kind = ekFile;
  TFileFacts Facts;
  QByteArray Target;  // a link's target, as the file system holds it
  QString Detail;     // a link's target as shown, or why the entry cannot be read
};

// One tree: every file, link and unreadable entry below the root, in no particular order.
struct TTreeListing {
  QList<TFolderEntry> Entries;
  // The tree's file system takes names that differ only in case for the same name.
  bool CaseInsensitive = false;
};

// Lists the tree below the folder, hidden entries included. Each real folder (by device and
// inode) is listed once: the folders of the tree itself first, then those that links lead to,
// under the link's path; a link to a folder listed already is an entry of its own. Bytes of a
// name that are not UTF-8 become U+DC80..U+DCFF, one for each byte, so that no name is lost or
// taken for another.
TTreeListing ListTree(const QString& root);

// The file's size; -1 when no file is found at the path.
qint64 FileSizeOf(const QString& path);

// Which file of a differing pair was written later.
enum TNewerSide : quint8 { nsNone, nsLeft, nsRight };

// What one side holds at a row besides a plain file, for the cell to say.
struct TEntryNote {
  TEntryKind Kind = ekFile;
  QString Detail;  // the link's target, or why the entry cannot be read
};

struct TFolderComparison {
  QString Roots[2];          // the left and the right folder, as given
  qsizetype LeftFileCount = 0;   // entries listed on the left: files, links and unreadable ones
  qsizetype RightFileCount = 0;
  TDiffItems Items;
  QStringList Paths;         // per row: the relative path, shown on each side that has the entry
  QList<TNewerSide> Newer;   // per row
  // Each tree's relative paths as that tree spells them, by LeftIndex and RightIndex.
  QStringList LeftPaths;
  QStringList RightPaths;
  // Per side (0 left, 1 right), per row: what the side holds there.
  std::array<QList<TEntryNote>, 2> Notes;

  qsizetype DifferentRows() const;
};

// With compareContents, files of equal size are also compared byte by byte; a pair whose bytes
// differ, or whose files cannot be read, is different. Names that differ only in case are two
// rows, unless either tree's file system takes them for the same name.
TFolderComparison CompareFolderTrees(const QString& leftRoot, const QString& rightRoot, bool compareContents = false);
// The same for two trees listed already.
TFolderComparison CompareTreeListings(const QString& leftRoot, TTreeListing left, const QString& rightRoot,
                                      TTreeListing right, bool compareContents = false);

// The text of a row's cell on a side (0 left, 1 right): the path, a link's target after " -> ",
// or "(cannot be read: ...)" with the reason; empty when the side lacks the entry.
QString FolderCellText(const TFolderComparison& folders, qsizetype row, int side);

// The status line: the entries of each side and how many rows differ.
QString FolderStatusText(const TFolderComparison& folders);

// A row whose entry is on both sides: the folders compared, the row's path and the two files.
struct TFolderPair {
  QString LeftRoot;
  QString RightRoot;
  QString RelativePath;  // as the row shows it
  QString LeftPath;
  QString RightPath;
};

// The pair that a row shows; none for a row whose entry is on one side only.
std::optional<TFolderPair> PairOfRow(const TFolderComparison& folders, qsizetype row);
