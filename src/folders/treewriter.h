#pragma once
// Writing and removing entries below one compared folder. Every folder on the way is opened
// without following links; a link met on the way is passed only when it leads to a folder inside
// the compared one, so nothing is written or removed outside it. Paths are relative to the
// compared folder and hold the file system's bytes ('/' between names).

#include "folders/trash.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>

// What a copy wrote, to tell later whether it changed since: the file (device and inode), its
// size, modification time and change time (which any write, rename or change of mode moves on).
struct TWrittenFile {
  quint64 Device = 0;
  quint64 Inode = 0;
  qint64 Size = 0;
  qint64 ModifiedMs = 0;
  qint64 ChangedNs = 0;
  QByteArray ThroughLink;  // written through a link: the file written, its absolute path
};

class TTreeWriter {
public:
  explicit TTreeWriter(const QString& root);

  // Copies the file or the link (as a link) at the absolute source path to the relative path,
  // creating the folders on the way. What is there already is moved to the trash first, and only
  // when replacing is allowed; a folder there is never replaced. A file replacing a link to a file
  // is written into the file the link names (wherever it lies: git difftool -d hands the working
  // tree over as such links), and the link stays. The copy keeps the source's
  // modification time and mode, and its owner and group where the process may set them (setuid
  // and setgid only with them). On failure nothing at the path has changed.
  bool Copy(const QByteArray& source, const QByteArray& relative, bool replacing, TWrittenFile& written,
            TTrashedItem& replaced, QString& error);
  // Moves the file, link or folder (whole) at the relative path to the desktop's trash.
  bool MoveToTrash(const QByteArray& relative, TTrashedItem& trashed, QString& error);
  // Moves an item back from the trash to the relative path, where nothing may be now.
  bool RestoreFromTrash(const TTrashedItem& trashed, const QByteArray& relative, QString& error);
  // Removes a file that a copy wrote, unless it changed since (another file, size, modification
  // or change time).
  bool RemoveCopy(const QByteArray& relative, const TWrittenFile& written, QString& error);
  // Puts back what a copy replaced: at the relative path, or where a copy through a link wrote.
  bool RestoreReplaced(const TTrashedItem& trashed, const QByteArray& relative, const TWrittenFile& written,
                       QString& error);
  // Removes the folder if it is empty; false otherwise.
  bool RemoveEmptyFolder(const QByteArray& relative);
  // Makes the folder, and those on the way.
  bool MakeFolder(const QByteArray& relative, QString& error);
  // Gives the folder the owner, mode and times of the source folder (an absolute path).
  void KeepFolderAttributes(const QByteArray& source, const QByteArray& relative);
  // Whether anything is at the relative path (not following a link there).
  bool Exists(const QByteArray& relative);

  // The folders made since the last call, outermost first, relative to the compared folder.
  QList<QByteArray> TakeCreatedFolders();

private:
  struct TOpenFolder;
  TOpenFolder OpenFolder(const QByteArray& relative, bool create, QString& error);
  bool CopyThroughLink(const QByteArray& source, const QByteArray& link, TWrittenFile& written, TTrashedItem& replaced,
                       QString& error);
  bool RemoveCopyThroughLink(const TWrittenFile& written, QString& error);
  // Opens the folder of the entry at the relative path and looks at the entry, not following it.
  bool LookAtEntry(const QByteArray& relative, TOpenFolder& folder, QByteArray& name, struct stat& info,
                   QString& error);

  QByteArray FRealRoot;  // the compared folder with every link resolved
  QString FRootError;
  QList<QByteArray> FCreated;
};

// Writes all `size` bytes to the descriptor, going on after interruptions; false on an error.
bool WriteAll(int fd, const char* data, std::size_t size);
// Moves `from` to `to` (each relative to its folder descriptor) in one step, never over something
// that is there (EEXIST); -1 with errno on failure.
int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to);
