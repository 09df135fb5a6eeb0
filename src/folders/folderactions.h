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
// trash, a folder removed goes there whole, and undoing takes them back.

#include "folders/foldertree.h"
#include "folders/treewriter.h"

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
  // For the question, per replaced entry: its path, both sizes and which one is newer.
  QStringList ReplacingNotes;
  qsizetype NewerReplaced = 0;  // replaced entries written later than what replaces them
};

// What to remove from one side: the selected files, links and folders on that side, each moved to
// the trash as one item (a folder whole), and the entries they hold.
struct TRemovePlan {
  int Side = 0;
  QList<qsizetype> Entries;    // the entries present on the side in the items
  QList<QByteArray> Items;     // the items, as the side's tree spells them; none inside another
  QStringList Paths;           // the items as shown (a folder with '/'), for the question
};

// What undoing an action needs: per entry, its state before and where its old file went.
struct TFolderUndo {
  enum TStepKind : quint8 { usCreated, usReplaced, usRemoved, usFolderMade };
  struct TStep {
    qsizetype Entry = -1;
    TStepKind Kind = usCreated;
    TEntryState Before;
    TTrashedItem Replaced;      // the file a copy replaced, in the trash
    TWrittenFile Written;       // the file a copy wrote, to know whether it changed since
  };
  // An item moved to the trash whole, with the entries it held.
  struct TTrashStep {
    QByteArray Path;            // relative to the side's folder
    QString Shown;              // as the question named it
    TTrashedItem Trashed;
    QList<qsizetype> Entries;
    QList<TEntryState> Before;
  };
  int Side = 0;                       // the side the action wrote to or removed from
  QList<TStep> Steps;
  QList<TTrashStep> Trashed;
  QList<QByteArray> CreatedFolders;   // relative to the side's folder, outermost first
  bool IsEmpty() const { return Steps.isEmpty() && Trashed.isEmpty() && CreatedFolders.isEmpty(); }
};

struct TActionResult {
  QList<TEntryChange> Changes;
  QList<TActionFailure> Failures;
  TFolderUndo Undo;
};

// The nodes are those of the tree (files or folders); from is the side copied from (0 left, 1 right).
TCopyPlan PlanCopy(const TFolderTree& tree, const QList<int>& nodes, int from);
// Copies the plan's entries; those it replaces only when replacing is confirmed (else they stay
// as they are, and are no failures). Modification times, modes and (where the process may set
// them) owners go with the copies, folders' included.
TActionResult CopyAcross(const TFolderTree& tree, const TCopyPlan& plan, bool replacingConfirmed);

TRemovePlan PlanRemove(const TFolderTree& tree, const QList<int>& nodes, int side);
// Moves the plan's items to the desktop's trash, each folder whole.
TActionResult RemoveToTrash(const TFolderTree& tree, const TRemovePlan& plan);

// Undoes an action: copies are removed again (unless they changed since: another file, size,
// modification or change time), replaced files and removed items come back from the trash whole,
// folders the copy created are removed when empty. What cannot be undone is reported and left as
// it is.
TActionResult UndoAction(const TFolderTree& tree, const TFolderUndo& undo);
