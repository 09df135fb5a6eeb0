#pragma once
// The desktop's trash in the layout that the file managers and trash-cli share. One trashed item is one entry: the file, the link itself or the
// whole folder moved as it is into files/NAME (with its modes, times and everything it holds),
// and info/NAME.trashinfo naming where it came from. An item goes to the trash of its own file
// system: the home trash ($XDG_DATA_HOME/Trash) on the home's, else $topdir/.Trash/$uid or
// $topdir/.Trash-$uid, each only when it is safe to use (a real folder, not a link, owned by the
// user; .Trash sticky), since another user may have planted one on a shared file system. Where neither can be used the item is copied into the
// home trash whole and then removed.

#include <QByteArray>
#include <QString>

// An item in a trash.
struct TTrashedItem {
  QByteArray TrashFolder;  // the trash folder, holding files/ and info/
  QByteArray Name;         // the item's name in files/ (and info/NAME.trashinfo)
  QByteArray FilesPath() const { return TrashFolder + "/files/" + Name; }
  QByteArray InfoPath() const { return TrashFolder + "/info/" + Name + ".trashinfo"; }
  bool IsEmpty() const { return Name.isEmpty(); }
};

// Moves the entry `name` of the open folder (whose absolute path without links is `folderPath`)
// to the trash, not following it when it is a link. On failure nothing has changed.
bool MoveEntryToTrash(int folder, const QByteArray& folderPath, const QByteArray& name, TTrashedItem& item,
                      QString& error);

// Moves the item back as the entry `name` of the open folder, where nothing may be now, and
// drops its record. Says so when the item is no longer in the trash.
bool RestoreEntryFromTrash(const TTrashedItem& item, int folder, const QByteArray& name, QString& error);

// The home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
QByteArray HomeTrashFolder();

// The .trashinfo `Path=` value for a path: a URI path, every byte but the unreserved ones and '/'
// percent-encoded; and back.
QByteArray TrashInfoPath(const QByteArray& path);
QByteArray PathOfTrashInfo(const QByteArray& encoded);
