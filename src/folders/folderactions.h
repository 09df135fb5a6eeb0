#pragma once
// Copying entries of a folder comparison to the other side and removing them on one side, with
// what it takes to undo either. An action works on the disk and reports the entries' new states
// (for TFolderTree::Apply, so nothing is listed again), every entry it could not handle with the
// reason, and an undo record.
//
// Safety: nothing is written or removed through a symbolic link that leads out of the compared
// folder (a link inside it may be passed through); a link is copied as a link, never as what it
// points to; a file is written under a temporary name and renamed into place, so a failed copy
// (a full disk) leaves the old file as it was; a file replaced or removed goes to the desktop's
// trash, from where undoing takes it back.

#include "folders/foldertree.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An entry an action could not handle.
struct TActionFailure {
  QString Path;    // as the row shows it
  QString Reason;  // translated
};

// Entries to copy from one side to the other. Entries of the selected folders are copied when they
// differ; entries selected themselves whenever the side copied from has them.
struct TCopyPlan {
  int From = 0;
  QList<qsizetype> Entries;   // in row order
  // Those that replace what the other side holds at their path: the caller asks before they are.
  QList<qsizetype> Replacing;
  QStringList ReplacingPaths;  // their paths as the rows show them, for the question
};

// Entries to remove from one side: the present ones among the selected and below the selected folders.
struct TRemovePlan {
  int Side = 0;
  QList<qsizetype> Entries;
  QStringList Paths;           // as the side's tree spells them (shown), for the question
  // The folders in the selection, as the side's tree spells them, innermost first: removed when
  // nothing is left in them.
  QList<QByteArray> Folders;
};

// What undoing an action needs: per entry, its state before and where its old file went.
struct TFolderUndo {
  enum TStepKind : quint8 { usCreated, usReplaced, usRemoved };
  struct TStep {
    qsizetype Entry = -1;
    TStepKind Kind = usCreated;
    TEntryState Before;
    QString TrashPath;          // a replaced or removed file in the trash
    quint64 Device = 0;         // the file a copy wrote, to know whether it changed since
    quint64 Inode = 0;
    qint64 WrittenMs = 0;
    qint64 WrittenSize = 0;
  };
  int Side = 0;                       // the side the action wrote to or removed from
  QList<TStep> Steps;
  QList<QByteArray> CreatedFolders;   // relative to the side's folder, outermost first
  QList<QByteArray> RemovedFolders;   // relative to the side's folder, innermost first
  bool IsEmpty() const { return Steps.isEmpty() && CreatedFolders.isEmpty() && RemovedFolders.isEmpty(); }
};

struct TActionResult {
  QList<TEntryChange> Changes;
  QList<TActionFailure> Failures;
  TFolderUndo Undo;
};

// The nodes are those of the tree (files or folders); from is the side copied from (0 left, 1 right).
TCopyPlan PlanCopy(const TFolderTree& tree, const QList<int>& nodes, int from);
// Copies the plan's entries; those it replaces only when replacing is confirmed (else they stay
// as they are, and are no failures). Modification times and permission bits go with the copies.
TActionResult CopyAcross(const TFolderTree& tree, const TCopyPlan& plan, bool replacingConfirmed);

TRemovePlan PlanRemove(const TFolderTree& tree, const QList<int>& nodes, int side);
// Moves the plan's entries to the desktop's trash; folders that it leaves empty are removed.
TActionResult RemoveToTrash(const TFolderTree& tree, const TRemovePlan& plan);

// Undoes an action: copies are removed again (unless they changed since), replaced and removed
// files come back from the trash, folders the copy created are removed when empty and removed
// ones made again. What cannot be undone is reported and left as it is.
TActionResult UndoAction(const TFolderTree& tree, const TFolderUndo& undo);
