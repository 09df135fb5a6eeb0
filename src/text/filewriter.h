#pragma once
// Saving a file so that it stays the file it was: only its content changes.

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// Takes the next bytes of a file's new content.
using TWriteSink = std::function<void(QByteArrayView)>;
// Hands the whole new content, in order, to the sink; may be asked more than once.
using TContentWriter = std::function<void(const TWriteSink&)>;

// Writes the content as the file's new content. An existing file keeps its owner and group, its
// mode bits (setuid, setgid and sticky included), its extended attributes and ACLs and its hard
// links; a symbolic link stays a link and its target is written. As a rule a complete new file
// takes the old one's place in one step, so that a failed write leaves the old file. A file with
// several hard links, in a folder the user cannot write, or whose owner or attributes a new file
// could not be given, is written in place instead, once a copy of its old content is safe on
// disk in the user's data folder (and removed again after the write), with a journal of the
// write beside it that a later start finds should the program end during the write. Raises
// EVarnoqueError naming the file and what could not be kept or written; the file is then
// unchanged.
void WriteFileKeepingProperties(const QString& path, const TContentWriter& content);

// A file is being written (not a FIFO or a device). Safe to ask in a signal handler.
bool FileWriteUnderWay();
// For a signal handler: when a file is being written, the process ends with the signal once the
// write is done (true); false when none is.
bool EndAfterFileWrite(int signal);

// An in-place write that a program ended during: the file it wrote, and the copy of its old
// content that the journal names.
struct TInterruptedSave {
  QString Journal;
  QString Target;
  QString SafeCopy;
};

// The in-place writes that programs no longer running left unfinished.
QList<TInterruptedSave> InterruptedSaves();
// Writes the old content back into the file (which stays the same file) and forgets the save.
// Raises EVarnoqueError; the copy and the journal then stay.
void RepairInterruptedSave(const TInterruptedSave& save);
// Removes the journal and the copy: the file stays as it is.
void ForgetInterruptedSave(const TInterruptedSave& save);

// The folder of that name in the user's data folder, both of mode 0700, made when missing.
// Raises EVarnoqueError when it cannot be made.
QString PrivateDataFolder(const QString& name);
