#pragma once
// Saving a file so that it stays the file it was: only its content changes.

#include <QByteArrayView>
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
// disk in the user's data folder (and removed again after the write). Raises EVarnoqueError
// naming the file and what could not be kept or written; the file is then unchanged.
void WriteFileKeepingProperties(const QString& path, const TContentWriter& content);

// The folder of that name in the user's data folder, both of mode 0700, made when missing.
// Raises EVarnoqueError when it cannot be made.
QString PrivateDataFolder(const QString& name);
