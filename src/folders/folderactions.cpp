/*
 * Plans and carries out copying across, moving to the trash and undoing both, on the files of a
 * folder comparison. Each returns the state that every affected entry's row should take. The plan
 * functions turn selected tree nodes into entries and side paths. CopyAcross, RemoveToTrash and
 * UndoAction write through a TTreeWriter rooted at one side, and return a TActionResult of
 * failures, entry changes and an undo record. UndoAction takes that record back in reverse order.
 * A failure on one item is recorded and the others still proceed.
 */
#include "folders/folderactions.h"

#include "folders/treewriter.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Ends with exactly one slash, so a relative path can be appended: "/a" gives "/a/", and "/a/"
// stays as it is.
QByteArray RootBytes(const QString& root) {
  const QByteArray bytes = QFile::encodeName(root);
  return bytes.endsWith('/') ? bytes : bytes + '/';
}

// The entries of the nodes: their own and, for folders, those below them; the second list tells
// which entries were selected themselves.
struct TSelection {
  // Sorted by entry index. Selecting a folder and a file inside it still lists the file once.
  QList<qsizetype> Entries;  // in row order, each once
  // Only nodes that have an entry of their own add to this list; a folder node without one adds
  // nothing.
  QSet<qsizetype> Selected;
};

TSelection EntriesOf(const TFolderTree& tree, const QList<int>& nodes) {
  // The set removes entries reached through more than one selected node.
  TSelection selection;
  QSet<qsizetype> all;
  for (int node : nodes) {
    if (tree.EntryOfNode(node) >= 0) selection.Selected.insert(tree.EntryOfNode(node));
    for (qsizetype entry : tree.EntriesBelow(node)) all.insert(entry);
  }
  selection.Entries = QList<qsizetype>(all.cbegin(), all.cend());
  std::sort(selection.Entries.begin(), selection.Entries.end());
  return selection;
}

// The entry as it is after one side changed: without the side, the other side alone.
TEntryState WithoutSide(TEntryState state, int side) {
  // Removing the left side (0) leaves dkRightOnly, and removing the right side leaves dkLeftOnly.
  state.Sides[side] = {};
  state.Kind = side == 0 ? dkRightOnly : dkLeftOnly;
  state.Newer = nsNone;
  return state;
}

void AddFailure(TActionResult& result, const TFolderTree& tree, qsizetype entry, const QString& reason) {
  result.Failures.append({tree.EntryPath(entry), reason});
}

// A side's entry in a question: a file's size, else what the row shows for it.
QString SizeOf(const TEntrySide& side) {
  // A file's size in the user's locale, for example 1234 as "1,234" in English.
  if (side.Note.Kind == ekFile) return QLocale().toString(side.Note.Facts.Size);
  if (side.Note.Kind == ekLink) return QStringLiteral("-> ") + side.Note.Detail;
  return side.Note.Detail;
}

// "a.txt: left 1,234 bytes, right 1,000 bytes; the one replaced is newer".
QString ReplacingNote(const TFolderTree& tree, qsizetype entry, int from) {
  const TEntryState& state = tree.Entry(entry);
  QString note = FormatText(Translate(QStringLiteral("%s: left %s bytes, right %s bytes")),
                            {tree.EntryPath(entry), SizeOf(state.Sides[0]), SizeOf(state.Sides[1])});
  const qint64 copied = state.Sides[from].Note.Facts.ModifiedMs;
  const qint64 replaced = state.Sides[1 - from].Note.Facts.ModifiedMs;
  // Times are compared only when both are known (above 0) and differ. For example, 1000 copied
  // over 2000 adds "the one replaced is newer".
  if (copied > 0 && replaced > 0 && copied != replaced)
    note += QStringLiteral("; ") + Translate(replaced > copied ? QStringLiteral("the one replaced is newer")
                                                                : QStringLiteral("the one copied is newer"));
  return note;
}

}  // namespace

// An entry is skipped when its from side has nothing. An equal entry reached only through a
// selected folder is also skipped, though one selected itself is copied. Entries that already
// exist on the other side also go to the Replacing lists, for the question put to the user.
TCopyPlan PlanCopy(const TFolderTree& tree, const QList<int>& nodes, int from) {
  TCopyPlan plan;
  plan.From = from;
  const TSelection selection = EntriesOf(tree, nodes);
  for (qsizetype entry : selection.Entries) {
    const TEntryState& state = tree.Entry(entry);
    if (!state.Sides[from].IsPresent()) continue;
    if (state.Kind == dkEqual && !selection.Selected.contains(entry)) continue;
    plan.Entries.append(entry);
    if (!state.Sides[1 - from].IsPresent()) continue;
    plan.Replacing.append(entry);
    plan.ReplacingPaths.append(tree.EntryPath(entry));
    plan.ReplacingNotes.append(ReplacingNote(tree, entry, from));
    const qint64 copied = state.Sides[from].Note.Facts.ModifiedMs;
    const qint64 replaced = state.Sides[1 - from].Note.Facts.ModifiedMs;
    // Copying 1000 over 2000 counts; an unknown time of 0 on either side does not.
    if (copied > 0 && replaced > copied) ++plan.NewerReplaced;
  }
  return plan;
}

TActionResult CopyAcross(const TFolderTree& tree, const TCopyPlan& plan, bool replacingConfirmed) {
  const int from = plan.From;
  const int to = 1 - from;
  TActionResult result;
  result.Undo.Side = to;
  TTreeWriter writer(tree.Comparison().Roots[to]);
  const QByteArray sourceRoot = RootBytes(tree.Comparison().Roots[from]);
  for (qsizetype entry : plan.Entries) {
    const TEntryState& state = tree.Entry(entry);
    const TEntrySide& source = state.Sides[from];
    const bool replacing = state.Sides[to].IsPresent();
    // An entry whose source is gone, or one that would replace a file without confirmation, is
    // passed over with no failure.
    if (!source.IsPresent() || (replacing && !replacingConfirmed)) continue;
    if (source.Note.Kind == ekUnreadable) {
      AddFailure(result, tree, entry, FormatText(Translate(QStringLiteral("It cannot be read: %s")), {source.Note.Detail}));
      continue;
    }
    // A replaced entry keeps the target side's own path. A new one takes the source's relative
    // path.
    const QString targetPath = replacing ? state.Sides[to].Path : source.Path;
    TEntryState after = state;
    after.Sides[to] = {targetPath, source.Note};
    after.Kind = dkEqual;
    after.Newer = nsNone;
    QString error;
    if (source.Note.Kind == ekFolder) {
      // Creating the folder or writing the file is the first step; anything that fails here is
      // recorded and leaves the entry unchanged.
      if (!writer.MakeFolder(EncodeName(targetPath), error)) {
        AddFailure(result, tree, entry, error);
        continue;
      }
      // A folder on both sides is no row, as a new listing would find it.
      result.Changes.append({entry, TEntryState{}});
      // Before is kept so that the undo can give the row back its old state.
      result.Undo.Steps.append({entry, TFolderUndo::usFolderMade, state, {}, {}});
      continue;
    }
    TWrittenFile written;
    TTrashedItem replaced;
    // The source is read from its absolute path under its root. The target path is relative to the
    // writer's root.
    if (!writer.Copy(sourceRoot + EncodeName(source.Path), EncodeName(targetPath), replacing, written, replaced, error)) {
      AddFailure(result, tree, entry, error);
      continue;
    }
    // When the write went through a link on the target side, that side's entry stays as it was.
    if (written.ThroughLink.isEmpty()) after.Sides[to].Note.Facts = {written.Size, written.ModifiedMs};
    else after.Sides[to] = state.Sides[to];  // the link stays; the file it names holds the copy
    result.Changes.append({entry, after});
    // Written and replaced are kept, so the undo can remove the copy and bring the old file back.
    result.Undo.Steps.append({entry, replacing ? TFolderUndo::usReplaced : TFolderUndo::usCreated, state, replaced, written});
  }
  // TakeCreatedFolders returns the folders the writer made on the way to the copies; the undo
  // removes them.
  result.Undo.CreatedFolders = writer.TakeCreatedFolders();
  // The folders made take their sources' modes and times once nothing more is written into them:
  // the innermost first.
  for (auto folder = result.Undo.CreatedFolders.crbegin(); folder != result.Undo.CreatedFolders.crend(); ++folder)
    writer.KeepFolderAttributes(sourceRoot + *folder, *folder);
  return result;
}

namespace {

// The path on the side of what the node stands for: its own entry's, or for a folder the first
// names of an entry below it present on the side; empty when the side holds nothing of it.
QByteArray SidePathOfNode(const TFolderTree& tree, int node, int side) {
  // A folder with no entry of its own on the side takes its path from the first entry below it
  // that the side holds. "a/b" has one slash, giving depth 2, so an entry at "A/b/c.txt" gives
  // "A/b" in the side's own spelling.
  const qsizetype own = tree.EntryOfNode(node);
  if (own >= 0 && tree.Entry(own).Sides[side].IsPresent()) return EncodeName(tree.Entry(own).Sides[side].Path);
  if (!tree.IsFolder(node)) return {};
  const qsizetype depth = tree.Path(node).count(QLatin1Char('/')) + 1;
  for (qsizetype entry : tree.EntriesBelow(node)) {
    const TEntrySide& present = tree.Entry(entry).Sides[side];
    if (!present.IsPresent()) continue;
    const QList<QByteArray> names = EncodeName(present.Path).split('/');
    // Entries with fewer names than the depth give no path.
    if (names.size() >= depth) return names.first(depth).join('/');
  }
  return {};
}

bool IsInside(const QByteArray& path, const QByteArray& item) {
  // "a/b" lies inside "a", but "ab" does not, because the character after the item must be '/'.
  // When path starts with item and differs from it, it is longer, so that character exists.
  return path == item || (path.startsWith(item) && path.at(item.size()) == '/');
}

}  // namespace

TRemovePlan PlanRemove(const TFolderTree& tree, const QList<int>& nodes, int side) {
  TRemovePlan plan;
  plan.Side = side;
  QList<std::pair<QByteArray, QString>> items;  // the path, and as shown
  for (int node : nodes) {
    // The root node is never removed.
    if (node == TFolderTree::kRoot) continue;
    const QByteArray path = SidePathOfNode(tree, node, side);
    // A folder's shown path ends in "/".
    if (!path.isEmpty()) items.append({path, tree.Path(node) + (tree.IsFolder(node) ? QStringLiteral("/") : QString())});
  }
  // After sorting, an item inside the last item kept is dropped, because trashing that folder
  // takes it along: "a" and "a/b" leave only "a".
  std::sort(items.begin(), items.end());
  for (const auto& [path, shown] : std::as_const(items)) {
    if (!plan.Items.isEmpty() && IsInside(path, plan.Items.back())) continue;
    plan.Items.append(path);
    plan.Paths.append(shown);
  }
  // Every entry present on the side under the selection, including those that are not listed
  // items, so each one can be updated.
  for (qsizetype entry : EntriesOf(tree, nodes).Entries) {
    const TEntrySide& present = tree.Entry(entry).Sides[side];
    if (present.IsPresent()) plan.Entries.append(entry);
  }
  return plan;
}

// Each item is moved to the trash on its own. Only the entries whose side path lies in an item
// that was moved lose that side; if a move fails, its entries stay as they are.
TActionResult RemoveToTrash(const TFolderTree& tree, const TRemovePlan& plan) {
  TActionResult result;
  result.Undo.Side = plan.Side;
  TTreeWriter writer(tree.Comparison().Roots[plan.Side]);
  for (qsizetype i = 0; i < plan.Items.size(); ++i) {
    const QByteArray& item = plan.Items[i];
    // Holds the item's path, its shown form, where it went in the trash, and the entries with
    // their states from before.
    TFolderUndo::TTrashStep step{item, plan.Paths[i], {}, {}, {}};
    QString error;
    if (!writer.MoveToTrash(item, step.Trashed, error)) {
      result.Failures.append({plan.Paths[i], error});
      continue;
    }
    for (qsizetype entry : plan.Entries) {
      const TEntryState& state = tree.Entry(entry);
      if (!state.Sides[plan.Side].IsPresent() || !IsInside(EncodeName(state.Sides[plan.Side].Path), item)) continue;
      result.Changes.append({entry, WithoutSide(state, plan.Side)});
      step.Entries.append(entry);
      step.Before.append(state);
    }
    result.Undo.Trashed.append(step);
  }
  return result;
}

// Steps are undone from the last one back. Trashed items are restored first. Copied files are
// removed next, with any replaced file brought back. The writer's created folders follow,
// innermost first. Folders made as entries come last, once their contents have gone.
TActionResult UndoAction(const TFolderTree& tree, const TFolderUndo& undo) {
  TActionResult result;
  const int side = undo.Side;
  TTreeWriter writer(tree.Comparison().Roots[side]);
  for (auto item = undo.Trashed.crbegin(); item != undo.Trashed.crend(); ++item) {
    QString error;
    // If the item cannot be restored, its entries keep their current state.
    if (!writer.RestoreFromTrash(item->Trashed, item->Path, error)) {
      result.Failures.append({item->Shown, error});
      continue;
    }
    for (qsizetype i = 0; i < item->Entries.size(); ++i) result.Changes.append({item->Entries[i], item->Before[i]});
  }
  QList<const TFolderUndo::TStep*> madeFolders;
  for (auto step = undo.Steps.crbegin(); step != undo.Steps.crend(); ++step) {
    if (step->Kind == TFolderUndo::usFolderMade) {
      madeFolders.append(&*step);
      continue;
    }
    const TEntryState& now = tree.Entry(step->Entry);
    // The copy's path comes from the tree's current state on the side.
    const QByteArray path = EncodeName(now.Sides[side].Path);
    QString error;
    if (!writer.RemoveCopy(path, step->Written, error)) {
      AddFailure(result, tree, step->Entry, error);
      continue;
    }
    // The replaced file comes back only after the copy is removed.
    if (step->Kind == TFolderUndo::usReplaced && !writer.RestoreReplaced(step->Replaced, path, step->Written, error)) {
      AddFailure(result, tree, step->Entry, error);
      // A copy removed without its old file coming back leaves the side without the entry.
      result.Changes.append({step->Entry, WithoutSide(now, side)});
      continue;
    }
    result.Changes.append({step->Entry, step->Before});
  }
  // The result is not checked. Going innermost first means a parent is already emptied of its made
  // children when its turn comes.
  for (auto folder = undo.CreatedFolders.crbegin(); folder != undo.CreatedFolders.crend(); ++folder)
    writer.RemoveEmptyFolder(*folder);
  // A folder the copy made is gone once it is empty; one that holds something now stays.
  for (const TFolderUndo::TStep* step : std::as_const(madeFolders)) {
    // The path comes from the source side of the state before the copy, where the folder had the
    // same relative path.
    const QByteArray path = EncodeName(step->Before.Sides[1 - side].Path);
    // A folder that no longer exists counts as undone.
    if (writer.Exists(path) && !writer.RemoveEmptyFolder(path)) {
      AddFailure(result, tree, step->Entry, Translate(QStringLiteral("It is not empty.")));
      continue;
    }
    result.Changes.append({step->Entry, step->Before});
  }
  return result;
}
