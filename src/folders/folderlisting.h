#pragma once
// Listing two folder trees and pairing their entries by relative path. Files are equal when their
// sizes and modification times are; files of one size whose times differ are equal only when
// their bytes are (and, when asked, every pair of one size is compared byte by byte). Symbolic
// links are equal when their targets are; a link to a file against a regular file is compared by
// what the link leads to; named pipes, sockets and devices are never opened and never equal to a
// file; an entry that cannot be read is never equal. A folder on one side only is a row of its own.
// The later file of a differing pair is the newer one.

#include "diff/diffengine.h"
#include "folders/folderfilter.h"
#include "folders/ignorerules.h"

#include <QList>
#include <QStringList>

#include <array>
#include <ctime>
#include <optional>

// What the listing found out about one entry: its size (-1 when it could not be read) and its
// last-write time in milliseconds since the epoch (0 when it could not be read).
struct TFileFacts {
  qint64 Size = -1;
  qint64 ModifiedMs = 0;
};

// What a tree holds at a relative path.
enum TEntryKind : quint8 {
  ekFile,        // a regular file
  ekLink,        // a symbolic link that is not followed: to a file, to nothing, to a folder
                 // listed already or to a folder outside the compared one
  ekUnreadable,  // a folder or file that cannot be read
  ekFolder,      // a folder (a row only where the other side lacks it)
  ekSpecial,     // a named pipe, a socket or a device: never opened
};

struct TFolderEntry {
  QString Path;  // relative to the root, '/' between names; "." for a root that cannot be read
  TEntryKind Kind = ekFile;
  TFileFacts Facts;
  QByteArray Target;  // a link's target, as the file system holds it; a special file's type
  QString Detail;     // a link's target as shown, why the entry cannot be read, a special file's type
  bool Folder = false;  // a folder, a folder that cannot be read, or a link to a folder
  // A link to a regular file: that file's size and time, by which it meets a regular file.
  std::optional<TFileFacts> LinkedFile;
};

// One tree: every file, link and unreadable entry below the root, in no particular order.
struct TTreeListing {
  QList<TFolderEntry> Entries;
  // The tree's file system takes names that differ only in case for the same name.
  bool CaseInsensitive = false;
  // The tree's .gitignore files, when the filter asks for them: what they leave out is left out
  // of the other tree too.
  TIgnoreFiles Ignored;
};

// Lists the tree below the folder, hidden entries included unless the filter leaves them out.
// Each real folder (by device and inode) is listed once: the folders of the tree itself first,
// then those that links lead to, under the link's path; a link to a folder listed already is an
// entry of its own. Bytes of a name that are not UTF-8 become U+DC80..U+DCFF, one for each byte,
// so that no name is lost or taken for another. A folder the filter leaves out is not read.
TTreeListing ListTree(const QString& root, const TFolderFilter& filter = {});

// The file's size; -1 when no file is found at the path.
qint64 FileSizeOf(const QString& path);

// Which file of a differing pair was written later.
enum TNewerSide : quint8 { nsNone, nsLeft, nsRight };

// What one side holds at a row: the kind of entry, its size and time, and for a link or an
// entry that cannot be read, what the cell says besides the path.
struct TEntryNote {
  TEntryKind Kind = ekFile;
  QString Detail;  // the link's target, why the entry cannot be read, or a special file's type
  TFileFacts Facts;
  bool Folder = false;  // a folder, a folder that cannot be read, or a link to a folder
};

// How many rows (or entries below a folder) are of each kind.
struct TKindCounts {
  qsizetype Equal = 0;
  qsizetype Different = 0;
  qsizetype LeftOnly = 0;
  qsizetype RightOnly = 0;

  void Add(TDiffKind kind, qsizetype count = 1);
  void Add(const TKindCounts& other);
  qsizetype Total() const { return Equal + Different + LeftOnly + RightOnly; }
  bool AllEqual() const { return Total() == Equal; }
  // Entries present on the side (0 left, 1 right).
  qsizetype OnSide(int side) const { return Equal + Different + (side == 0 ? LeftOnly : RightOnly); }
  friend bool operator==(const TKindCounts&, const TKindCounts&) = default;
};

// How pairs of one size were told equal: by their times, reading the bytes of those whose times
// differ; or by their bytes, every one.
enum TContentsCheck : quint8 { ccByTimes, ccAlways };

struct TFolderComparison {
  QString Roots[2];          // the left and the right folder, as given
  qsizetype LeftFileCount = 0;   // entries listed on the left: files, links and unreadable ones
  qsizetype RightFileCount = 0;
  TContentsCheck Contents = ccByTimes;
  qsizetype PairsRead = 0;   // pairs whose bytes were compared
  // Names that differ only in case paired up (either tree's file system ignores case).
  bool CaseInsensitive = false;
  TDiffItems Items;
  QStringList Paths;         // per row: the relative path, shown on each side that has the entry
  QList<TNewerSide> Newer;   // per row
  // Each tree's relative paths as that tree spells them, by LeftIndex and RightIndex.
  QStringList LeftPaths;
  QStringList RightPaths;
  // Per side (0 left, 1 right), per row: what the side holds there.
  std::array<QList<TEntryNote>, 2> Notes;

  qsizetype DifferentRows() const;
  TKindCounts KindCounts() const;
  // Each side's relative path of the row's entry as that tree spells it; empty where it lacks one.
  QString SidePath(qsizetype row, int side) const;
};

// Files of equal size and time are equal; those of equal size whose times differ (with
// compareContents, every pair of equal size) are compared byte by byte, and a pair whose bytes
// differ, or whose files cannot be read, is different. Names that differ only in case are two
// rows, unless either tree's file system takes them for the same name. The filter leaves entries
// out of both trees.
TFolderComparison CompareFolderTrees(const QString& leftRoot, const QString& rightRoot, bool compareContents = false,
                                     const TFolderFilter& filter = {});
// The same for two trees listed already.
TFolderComparison CompareTreeListings(const QString& leftRoot, TTreeListing left, const QString& rightRoot,
                                      TTreeListing right, bool compareContents = false);

// The rows that differ, in their order: what "show only differences" keeps of the flat list.
QList<qsizetype> DifferentRowIndexes(const TFolderComparison& folders);

// The text of a row's cell on a side (0 left, 1 right): the path, a link's target after " -> ",
// or "(cannot be read: ...)" with the reason; empty when the side lacks the entry.
QString FolderCellText(const TFolderComparison& folders, qsizetype row, int side);

// The status line: the entries of each side, then how many rows differ, are only left and only
// right, then how files of one size were compared.
QString FolderStatusText(const TFolderComparison& folders);
// How files of one size were compared, in words.
QString ContentsCheckText(const TFolderComparison& folders);

// A row whose entry is on both sides: the folders compared, the row's path and the two files.
struct TFolderPair {
  QString LeftRoot;
  QString RightRoot;
  QString RelativePath;  // as the row shows it
  QString LeftPath;
  QString RightPath;
  // A file on one side only: the side that lacks it (its path is where it would be); else -1.
  int MissingSide = -1;

  // The file on one side, by side index (0 left, 1 right).
  const QString& PathOn(int side) const { return side == 0 ? LeftPath : RightPath; }
};

// The pair that a row shows; none for a row whose entry is on one side only, or where a side holds
// a folder, a named pipe, a socket or a device.
std::optional<TFolderPair> PairOfRow(const TFolderComparison& folders, qsizetype row);

// A last-write time as the listing keeps it: milliseconds since the epoch, 0 for a time before it.
qint64 MillisecondsOf(const timespec& time);

// Row texts for a name on a file system: a byte that is no UTF-8 (kept as U+DC80..U+DCFF) shown
// as the replacement character; and the file system's bytes of such a name.
QString ShownName(QString name);
QByteArray EncodeName(const QString& name);
