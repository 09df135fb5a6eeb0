#pragma once
// Listing two folder trees and pairing their entries by relative path. Files are equal when their
// sizes are equal (and, when asked, their bytes); symbolic links are equal when their targets
// are; an entry that cannot be read is never equal. The later file of a differing pair is the
// newer one.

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
  bool Folder = false;  // a folder that cannot be read, or a link to a folder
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
  QString Detail;  // the link's target, or why the entry cannot be read
  TFileFacts Facts;
  bool Folder = false;  // a folder that cannot be read, or a link to a folder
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

struct TFolderComparison {
  QString Roots[2];          // the left and the right folder, as given
  qsizetype LeftFileCount = 0;   // entries listed on the left: files, links and unreadable ones
  qsizetype RightFileCount = 0;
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

// With compareContents, files of equal size are also compared byte by byte; a pair whose bytes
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

// The status line: the entries of each side, then how many rows differ, are only left and only right.
QString FolderStatusText(const TFolderComparison& folders);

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

// The pair that a row shows; none for a row whose entry is on one side only.
std::optional<TFolderPair> PairOfRow(const TFolderComparison& folders, qsizetype row);

// A last-write time as the listing keeps it: milliseconds since the epoch, 0 for a time before it.
qint64 MillisecondsOf(const timespec& time);

// Row texts for a name on a file system: a byte that is no UTF-8 (kept as U+DC80..U+DCFF) shown
// as the replacement character; and the file system's bytes of such a name.
QString ShownName(QString name);
QByteArray EncodeName(const QString& name);
