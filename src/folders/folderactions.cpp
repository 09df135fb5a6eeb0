#include "folders/folderactions.h"

#include "folders/treewriter.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

QByteArray RootBytes(const QString& root) {
  const QByteArray bytes = QFile::encodeName(root);
  return bytes.endsWith('/') ? bytes : bytes + '/';
}

// The entries of the nodes: their own and, for folders, those below them; the second list tells
// which entries were selected themselves.
struct TSelection {
  QList<qsizetype> Entries;  // in row order, each once
  QSet<qsizetype> Selected;
};

TSelection EntriesOf(const TFolderTree& tree, const QList<int>& nodes) {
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
  state.Sides[side] = {};
  state.Kind = side == 0 ? dkRightOnly : dkLeftOnly;
  state.Newer = nsNone;
  return state;
}

void AddFailure(TActionResult& result, const TFolderTree& tree, qsizetype entry, const QString& reason) {
  result.Failures.append({tree.EntryPath(entry), reason});
}

}  // namespace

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
    if (!source.IsPresent() || (replacing && !replacingConfirmed)) continue;
    if (source.Note.Kind == ekUnreadable) {
      AddFailure(result, tree, entry, FormatText(Translate(QStringLiteral("It cannot be read: %s")), {source.Note.Detail}));
      continue;
    }
    const QString targetPath = replacing ? state.Sides[to].Path : source.Path;
    TWrittenFile written;
    QString trashPath;
    QString error;
    if (!writer.Copy(sourceRoot + EncodeName(source.Path), EncodeName(targetPath), replacing, written, trashPath, error)) {
      AddFailure(result, tree, entry, error);
      continue;
    }
    TEntryState after = state;
    after.Sides[to] = {targetPath, source.Note};
    after.Sides[to].Note.Facts = {written.Size, written.ModifiedMs};
    after.Kind = dkEqual;
    after.Newer = nsNone;
    result.Changes.append({entry, after});
    result.Undo.Steps.append({entry, replacing ? TFolderUndo::usReplaced : TFolderUndo::usCreated, state, trashPath,
                              written.Device, written.Inode, written.ModifiedMs, written.Size});
  }
  result.Undo.CreatedFolders = writer.TakeCreatedFolders();
  return result;
}

TRemovePlan PlanRemove(const TFolderTree& tree, const QList<int>& nodes, int side) {
  TRemovePlan plan;
  plan.Side = side;
  for (qsizetype entry : EntriesOf(tree, nodes).Entries) {
    const TEntrySide& present = tree.Entry(entry).Sides[side];
    if (!present.IsPresent()) continue;
    plan.Entries.append(entry);
    plan.Paths.append(ShownName(present.Path));
  }
  // The folders from each selected folder down to its entries, as this side spells them.
  QSet<QByteArray> folders;
  for (int node : nodes) {
    if (!tree.IsFolder(node) || node == TFolderTree::kRoot) continue;
    const qsizetype depth = tree.Path(node).count(QLatin1Char('/')) + 1;
    for (qsizetype entry : tree.EntriesBelow(node)) {
      const TEntrySide& present = tree.Entry(entry).Sides[side];
      if (!present.IsPresent()) continue;
      const QList<QByteArray> names = EncodeName(present.Path).split('/');
      for (qsizetype length = depth; length < names.size(); ++length) folders.insert(names.first(length).join('/'));
    }
  }
  plan.Folders = QList<QByteArray>(folders.cbegin(), folders.cend());
  std::sort(plan.Folders.begin(), plan.Folders.end(), [](const QByteArray& a, const QByteArray& b) {
    return a.count('/') != b.count('/') ? a.count('/') > b.count('/') : a < b;
  });
  return plan;
}

TActionResult RemoveToTrash(const TFolderTree& tree, const TRemovePlan& plan) {
  TActionResult result;
  result.Undo.Side = plan.Side;
  TTreeWriter writer(tree.Comparison().Roots[plan.Side]);
  for (qsizetype entry : plan.Entries) {
    const TEntryState& state = tree.Entry(entry);
    if (!state.Sides[plan.Side].IsPresent()) continue;
    QString trashPath;
    QString error;
    if (!writer.MoveToTrash(EncodeName(state.Sides[plan.Side].Path), trashPath, error)) {
      AddFailure(result, tree, entry, error);
      continue;
    }
    result.Changes.append({entry, WithoutSide(state, plan.Side)});
    result.Undo.Steps.append({entry, TFolderUndo::usRemoved, state, trashPath});
  }
  for (const QByteArray& folder : plan.Folders)
    if (writer.RemoveEmptyFolder(folder)) result.Undo.RemovedFolders.append(folder);
  return result;
}

TActionResult UndoAction(const TFolderTree& tree, const TFolderUndo& undo) {
  TActionResult result;
  const int side = undo.Side;
  TTreeWriter writer(tree.Comparison().Roots[side]);
  QString ignored;
  for (auto folder = undo.RemovedFolders.crbegin(); folder != undo.RemovedFolders.crend(); ++folder)
    writer.MakeFolder(*folder, ignored);
  for (auto step = undo.Steps.crbegin(); step != undo.Steps.crend(); ++step) {
    const TEntryState& now = tree.Entry(step->Entry);
    const QByteArray path = EncodeName(step->Kind == TFolderUndo::usRemoved ? step->Before.Sides[side].Path
                                                                             : now.Sides[side].Path);
    QString error;
    if (step->Kind != TFolderUndo::usRemoved &&
        !writer.RemoveCopy(path, {step->Device, step->Inode, step->WrittenSize, step->WrittenMs}, error)) {
      AddFailure(result, tree, step->Entry, error);
      continue;
    }
    if (step->Kind != TFolderUndo::usCreated && !writer.RestoreFromTrash(step->TrashPath, path, error)) {
      AddFailure(result, tree, step->Entry, error);
      // A copy removed without its old file coming back leaves the side without the entry.
      if (step->Kind == TFolderUndo::usReplaced) result.Changes.append({step->Entry, WithoutSide(now, side)});
      continue;
    }
    result.Changes.append({step->Entry, step->Before});
  }
  for (auto folder = undo.CreatedFolders.crbegin(); folder != undo.CreatedFolders.crend(); ++folder)
    writer.RemoveEmptyFolder(*folder);
  return result;
}
