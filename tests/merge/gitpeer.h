#pragma once
// git as the reference peer of the merge: git merge-file and git diff run on files, without the
// user's or the system's git configuration.

#include "merge/mergechunks.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// True when a git command can be run.
bool GitAvailable();

struct TGitResult {
  int Status = -1;  // the exit status; -1 when git could not be run
  QByteArray Out;
};

// Runs git with the arguments; what it writes to standard output is gathered in outputFile.
TGitResult RunGit(const QStringList& arguments, const QString& outputFile);

// The changes of files against their BASEs as git's diff finds them (without the indent heuristic,
// as git merge-file aligns), by file name, from `git diff --no-index -U0 BASES SIDES`: the
// folders hold files of the same names.
std::map<QString, std::vector<TSideChange>> GitChanges(const QString& bases, const QString& sides,
                                                       const QString& outputFile);
