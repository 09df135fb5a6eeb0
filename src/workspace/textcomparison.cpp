#include "workspace/textcomparison.h"

#include "common/freedmemory.h"
#include "common/varnoqueerror.h"
#include "text/filebytes.h"
#include "workspace/alignment.h"
#include "workspace/merging.h"
#include "workspace/navigation.h"
#include "workspace/sideloader.h"

#include <QFileInfo>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The lines of an edited cell: a pasted text with line breaks is several lines; an empty edit is
// one empty line.
QStringList EditedLines(QString text) {
  // A text editor's own paragraph and line separators are line breaks too.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  QStringList lines = SplitLines(text);
  if (lines.isEmpty()) lines.append(QString());
  return lines;
}

const TDetectedEncoding kDocumentEncoding{&TEncoding::UTF8(), true, QStringLiteral("UTF-8 with BOM")};

// The digest of a file just written, read back from the page cache; none for a file that cannot
// be read (written through a write-only permission), nor for a FIFO, device or terminal, which
// gives back no bytes of what was written and may wait for ever.
std::optional<quint64> WrittenDigest(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  try {
    return ContentDigest(ReadFileBytes(path));
  } catch (const EVarnoqueError&) {
    return std::nullopt;
  }
}

}  // namespace

TTextComparison::TTextComparison(QObject* parent) : TComparison(parent) {
  connect(&FRecompute, &TRecomputation::Finished, this, [this](const TAlignedRows& rows) { RowsArrived(rows); });
  connect(&FRecompute, &TRecomputation::Failed, this, [this](const QString& reason) { RecomputationFailedWith(reason); });
  connect(&FOpening, &TOpening::Finished, this, [this](const std::shared_ptr<TOpenedPair>& pair) { Opened(*pair); });
  connect(&FOpening, &TOpening::Failed, this, [this](const std::exception_ptr& error) { OpeningFailed(error); });
}

TTextComparison::~TTextComparison() = default;

QStringList TTextComparison::Paths() const {
  QStringList paths;
  for (TSide side : AllSides()) paths.append(Source(side).Path);
  return paths;
}

bool TTextComparison::PathUnsaved(qsizetype index) const { return FSides[index].Unsaved; }

bool TTextComparison::HasDifferences() const { return FCounts.HasDifferences(); }

QString TTextComparison::StatusText(const QString& prefix) const {
  if (FBinary) return BinaryComparisonText(*FBinary);
  const TEqualRowsNote equalRows = EqualRowsNote();
  QString status = StatisticsText(prefix, FCounts.Equal, FCounts.Total);
  for (const QString& more : {equalRows.Text, equalRows.NamesIgnored ? QString() : IgnoringText(FOptions)})
    if (!more.isEmpty()) status += QLatin1Char(' ') + more;
  return status;
}

QString TTextComparison::SummaryText(const QString& prefix) const {
  if (FDiffItems.isEmpty()) return QString();
  const QString note = EqualRowsNote().Text;
  return ::SummaryText(prefix, FCounts) + (note.isEmpty() ? QString() : kCrLf + note);
}

// ---------------------------------------------------------------------------------------------
// Sides and their files

// The one place that writes the unsaved-changes flags.
void TTextComparison::SetSideUnsaved(TSide side, bool unsaved) {
  const bool before = FUnsavedChanges;
  const bool sideBefore = std::exchange(FSides[side].Unsaved, unsaved);
  FUnsavedChanges = std::any_of(FSides.begin(), FSides.end(), [](const TSideState& state) { return state.Unsaved; });
  if (before != FUnsavedChanges || sideBefore != unsaved) emit UnsavedChangesChanged();
  if (sideBefore != unsaved) emit SidesChanged();
}

// The side's file holds what the side shows.
void TTextComparison::MarkSaved(TSide side) {
  FSides[side].SavedVersion = FSides[side].Version;
  SetSideUnsaved(side, false);
}

// No file holds the side's text.
void TTextComparison::MarkNotOnDisk(TSide side) {
  FSides[side].SavedVersion = kNoSavedVersion;
  SetSideUnsaved(side, true);
}

void TTextComparison::DiscardUnsavedChanges() {
  for (TSide side : AllSides()) MarkSaved(side);
}

void TTextComparison::LoadTextSides(const QString& leftPath, const QString& rightPath) {
  for (TSideState& state : FSides) state.Text = {};
  FSides = LoadBothSides(leftPath, rightPath, [](const QString& path) { return ReadTextSide(path); });
}

// ---------------------------------------------------------------------------------------------
// Comparisons

void TTextComparison::Leave() {
  CancelOpening();
  SupersedeRecomputation();
  FKept.reset();
  FUndo.Clear();
  StopFollowing();
  FOpenedPair.reset();
  FBinary.reset();
  FFileBytesDiffer = false;
}

// The sides are about to be replaced: the flags go with them too.
void TTextComparison::StartComparison() {
  Leave();
  DiscardUnsavedChanges();
  FSides = {};
  // The old rows go before the new sides are read (a view that shares them lets go too).
  FDiffItems = {};
  FCounts = {};
  ReturnFreedMemory();
}

void TTextComparison::SetRows(TDiffItems items) {
  FDiffItems = std::move(items);
  FCounts = CountRows(FDiffItems);
  FRowsChange = {};
  FindMoves();
  emit RowsChanged();
}

// From the ids of the alignment kept for the rows; rows without one (emptied) have no moves.
void TTextComparison::FindMoves() {
  const bool aligned = FKept && FKept->Alignment.IsFor(FOptions) && !FDiffItems.isEmpty();
  FMoved = aligned ? FindMovedBlocks(FDiffItems, FKept->Alignment.Ids(sdLeft), FKept->Alignment.Ids(sdRight),
                                     FKept->Alignment.Counts())
                   : TMovedBlocks();
}

// Only the rows of the patch's stretch are written; the rows after it move their line numbers.
void TTextComparison::PatchRows(const TRowPatch& patch) {
  FRowsChange = {false, patch.Begin, patch.End - patch.Begin, patch.Rows.size()};
  emit RowsAboutToChange();
  // The counts follow the rows: those of the stretch replaced go, those of its new rows come.
  for (qsizetype row = patch.Begin; row < patch.End; ++row) FCounts.Remove(FDiffItems.at(row));
  for (const TDiffItem& row : patch.Rows) FCounts.Add(row);
  ApplyRowPatch(FDiffItems, patch);
  FindMoves();
  emit RowsChanged();
}

void TTextComparison::ComputeRows() {
  FKept.reset();
  SetRows(AlignAllSides(TSideStores{Text(sdLeft), Text(sdRight)}, FOptions, FKept));
}

void TTextComparison::CompareTextFiles(const QString& leftPath, const QString& rightPath) {
  StartComparison();
  // Followed from the state before reading: a change while the files are read is reported.
  if (FFollower) FFollower->Follow({leftPath, rightPath});
  if (QFileInfo(leftPath).size() + QFileInfo(rightPath).size() >= FBackgroundOpeningBytes) {
    SetRows({});
    // Changes on disk while the files are read are reported once their sides are shown.
    HoldDiskReports();
    FOpening.Start(leftPath, rightPath, FOptions);
    return;
  }
  try {
    LoadTextSides(leftPath, rightPath);
  } catch (...) {
    StopFollowing();
    // No row may point at a line of the sides that were just emptied.
    SetRows({});
    throw;
  }
  ComputeRows();
  CheckFileBytes();
  emit SidesChanged();
}

void TTextComparison::Opened(TOpenedPair& pair) {
  FSides = std::move(pair.Sides);
  FKept = std::move(pair.Kept);
  SetRows(std::move(pair.Rows));
  CheckFileBytes();
  ReleaseDiskReports();
  emit SidesChanged();
  emit OpeningEnded({});
}

// As a comparison whose reading failed: no rows, nothing followed.
void TTextComparison::OpeningFailed(const std::exception_ptr& error) {
  StopFollowing();
  ReleaseDiskReports();
  emit OpeningEnded(error);
}

void TTextComparison::CancelOpening() {
  if (!FOpening.InProgress()) return;
  FOpening.Cancel();
  StopFollowing();
  ReleaseDiskReports();
}

void TTextComparison::CompareWithEmptySide(TSide present, const QString& path, const QString& missingPath) {
  StartComparison();
  try {
    FSides[present] = ReadTextSide(path);
  } catch (...) {
    SetRows({});
    throw;
  }
  TSideState& missing = FSides[OtherSide(present)];
  missing.Source = {missingPath, false};
  missing.Encoding = FSides[present].Encoding;
  missing.Text = TLineStore({}, FSides[present].Text.Style());
  ComputeRows();
  emit SidesChanged();
}

// Texts the same in lines and formats may still come from files that differ in their bytes: in
// the breaks of single lines of a text with mixed breaks, for one. Files of other sizes are not read.
void TTextComparison::CheckFileBytes() {
  FFileBytesDiffer = false;
  if (HasDifferences() || !Text(sdLeft).SameLines(Text(sdRight)) ||
      !FormatDifferences(Format(sdLeft), Format(sdRight)).isEmpty())
    return;
  FFileBytesDiffer = FileBytesDiffer(Source(sdLeft).Path, Source(sdRight).Path);
}

TEqualRowsNote TTextComparison::EqualRowsNote() const {
  if (FBinary || HasDifferences()) return {};
  if (Source(sdLeft).IsDocument || Source(sdRight).IsDocument) return {};
  const bool identical = Text(sdLeft).SameLines(Text(sdRight));
  // Bytes read from the files say nothing of sides changed since.
  const bool bytesDiffer = FFileBytesDiffer && !FUnsavedChanges;
  return ::EqualRowsNote(identical, FormatDifferences(Format(sdLeft), Format(sdRight)), bytesDiffer,
                         CurrentDiffOptions());
}

void TTextComparison::CompareDocumentTexts(const QString& leftPath, const std::optional<QString>& leftText,
                                      const QString& rightPath, const std::optional<QString>& rightText) {
  StartComparison();
  const std::pair<const QString&, const std::optional<QString>&> sides[] = {{leftPath, leftText},
                                                                            {rightPath, rightText}};
  for (TSide side : AllSides()) {
    const auto& [path, text] = sides[side];
    // Also a side whose extraction failed stands for its document: what it is given later is
    // never saved over the document, and is saved as a document's text is.
    FSides[side].Source = {path, true};
    FSides[side].Encoding = kDocumentEncoding;
    FSides[side].Read = text.has_value();
    if (text) FSides[side].Text = StoreOfText(*text);
  }
  if (leftText && rightText) ComputeRows();
  else SetRows({});
  emit SidesChanged();
}

TRestoreNotes TTextComparison::RestoreComparison(const TRecoveredSides& sides) {
  StartComparison();
  TRestoreNotes notes{};
  for (TSide side : AllSides()) notes[side] = RestoreSide(side, sides[side]);
  if (!Source(sdLeft).IsDocument && !Source(sdRight).IsDocument && FFollower)
    FFollower->Follow({Source(sdLeft).Path, Source(sdRight).Path});
  ComputeRows();
  emit SidesChanged();
  return notes;
}

TRestoreNote TTextComparison::RestoreSide(TSide side, const TRecoveredSide& kept) {
  FSides[side] = kept.State;
  FSides[side].Unsaved = false;
  if (kept.InItsFile) return RestoreSideFromItsFile(side, kept.State.FileStamp);
  bool unsaved = kept.State.Unsaved;
  if (!unsaved && !kept.State.Source.IsDocument) {
    // The file holds the side's text, perhaps newer than the one kept.
    try {
      FSides[side] = ReadTextSide(kept.State.Source.Path);
    } catch (const EVarnoqueError&) {
      unsaved = true;  // the kept text is the only one left
    }
  }
  if (unsaved) MarkNotOnDisk(side);
  else MarkSaved(side);
  return rnNone;
}

// The side had no unsaved changes: its file is its text. A file that changed since is shown as
// it is now (the side held nothing of the user's own); one that cannot be read leaves the side
// empty. Either way the caller tells the user.
TRestoreNote TTextComparison::RestoreSideFromItsFile(TSide side, const TFileStamp& kept) {
  TRestoreNote note = rnNone;
  try {
    FSides[side] = ReadTextSide(FSides[side].Source.Path);
    if (!SameContentStamp(FSides[side].FileStamp, kept)) note = rnFileChanged;
  } catch (const EVarnoqueError&) {
    FSides[side].Text = {};
    FSides[side].FileStamp = {};
    note = rnFileUnreadable;
  }
  MarkSaved(side);
  return note;
}

void TTextComparison::CompareBinaryFiles(const QString& leftPath, const QString& rightPath) {
  StartComparison();
  FSides[sdLeft].Source = {leftPath, false};
  FSides[sdRight].Source = {rightPath, false};
  try {
    FBinary = ::CompareBinaryFiles(leftPath, rightPath);
  } catch (...) {
    SetRows({});
    throw;
  }
  SetRows({});
}

// ---------------------------------------------------------------------------------------------
// Changes of the sides

TSideTexts TTextComparison::Texts() const {
  TSideTexts texts;
  for (TSide side : AllSides()) texts[side] = Text(side);
  return texts;
}

// Every change of a side: its text before, and the side marked unsaved with a version of its own.
TTextComparison::TPendingChange TTextComparison::BeginChange(TSide changed) {
  TPendingChange pending{changed, Text(changed), FSides[changed].Version};
  FSides[changed].Version = ++FLastVersion;
  SetSideUnsaved(changed, true);
  return pending;
}

// The change becomes an undo step that keeps only what it touched; the rows and views follow.
void TTextComparison::EndChange(TChangeReport change, const TPendingChange& pending) {
  change.Step = FUndo.Record(pending.Side, pending.Before, pending.Version, Text(pending.Side));
  ReportChange(change);
}

// The rows follow the changed sides; the views follow the change.
void TTextComparison::ReportChange(const TChangeReport& change) {
  RecomputeDiffAsync();
  emit SidesChanged();
  emit ChangeMade(change);
}

qsizetype TTextComparison::HeldBytes() const {
  QList<const TLineStore*> stores = FUndo.Stores();
  for (TSide side : AllSides()) stores.append(&Text(side));
  return TLineStore::HeldBytes(stores);
}

bool TTextComparison::CopyBlock(TSide from, TSide to, int itemIndex) {
  if (!RowsCurrent()) return false;
  if (itemIndex < 0 || itemIndex >= FDiffItems.size()) return false;
  const TBlockCopy copy = PlanBlockCopy(FDiffItems, itemIndex, from, to, Text(to).size());
  // A block whose copy would change nothing cannot act. An equal row is no block: copying it is
  // a change that writes no line, as the command has always done there.
  const bool equalRow = FDiffItems.at(itemIndex).Kind == dkEqual;
  if (!equalRow && !ChangesLines(copy, Text(from), Text(to))) return false;
  const TPendingChange pending = BeginChange(to);
  ApplyBlockCopy(copy, Text(from), FSides[to].Text);
  EndChange({TChangeReport::crBlockCopy, to, copy.Target.Start}, pending);
  return true;
}

bool TTextComparison::BlockHasLines(TSide side, int itemIndex) const {
  if (itemIndex < 0 || itemIndex >= FDiffItems.size() || FDiffItems.at(itemIndex).Kind == dkEqual) return false;
  return PlanBlockCopy(FDiffItems, itemIndex, side, OtherSide(side), Text(OtherSide(side)).size()).Source.Count > 0;
}

bool TTextComparison::CopySide(TSide from, TSide to) {
  if (Text(from).SameLines(Text(to))) return false;
  // Each line takes the break of the line it replaces, found through the rows where they
  // describe the sides, or else by its place.
  const bool rowsCurrent = RowsCurrent();
  const qsizetype count = Text(from).size();
  const QList<qsizetype> breaks = rowsCurrent ? BreakSourcesOfSideCopy(FDiffItems, from, to, count, Text(to).size())
                                              : BreakSourcesByPlace(count, Text(to).size());
  const TPendingChange pending = BeginChange(to);
  FSides[to].Text.Assign(Text(from), breaks);
  EndChange({TChangeReport::crSideCopy, to, 0}, pending);
  return true;
}

bool TTextComparison::DeleteBlock(TSide side, int itemIndex) {
  if (!RowsCurrent()) return false;
  const TBlockBounds block = GetDiffBlockBounds(FDiffItems, itemIndex);
  if (block.First < 0) return false;
  const TLineRange range = GetBlockRange(FDiffItems, side, block.First, block.Last, int(Text(side).size()));
  if (range.Count == 0) return false;
  const TPendingChange pending = BeginChange(side);
  FSides[side].Text.Replace(range.Start, range.Count, {});
  EndChange({TChangeReport::crBlockDelete, side, range.Start}, pending);
  return true;
}

void TTextComparison::SwapSides() {
  ExchangeSides();
  emit ChangeMade({TChangeReport::crSwap, sdLeft, -1, FUndo.RecordSwap(), true});
}

// The sides change places with everything they have; the rows are aligned again at once.
void TTextComparison::ExchangeSides() {
  SupersedeRecomputation();
  std::swap(FSides[sdLeft], FSides[sdRight]);
  if (FBinary) FBinary = ::CompareBinaryFiles(Source(sdLeft).Path, Source(sdRight).Path);
  if (FFollower && !Source(sdLeft).IsDocument && !Source(sdRight).IsDocument)
    FFollower->Follow({Source(sdLeft).Path, Source(sdRight).Path});
  if (FBinary) SetRows({});
  else ComputeRows();
  CheckFileBytes();
  emit UnsavedChangesChanged();
  emit SidesChanged();
}

void TTextComparison::CommitLineEdit(TSide side, int lineIndex, const QString& text) {
  if (lineIndex < 0 || lineIndex >= Text(side).size()) return;
  const QStringList lines = EditedLines(text);
  const TPendingChange pending = BeginChange(side);
  if (lines.size() == 1) {
    FSides[side].Text.SetLine(lineIndex, lines.first());
    return EndChange({TChangeReport::crEdit, side, lineIndex}, pending);
  }
  FSides[side].Text.Replace(lineIndex, 1, lines);
  EndChange({TChangeReport::crLinesAdded, side, lineIndex}, pending);
}

void TTextComparison::InsertLineEdit(TSide side, int lineIndex, const QString& text) {
  if (lineIndex < 0 || lineIndex > Text(side).size()) return;
  const TPendingChange pending = BeginChange(side);
  FSides[side].Text.Replace(lineIndex, 0, EditedLines(text));
  EndChange({TChangeReport::crLinesAdded, side, lineIndex}, pending);
}

int TTextComparison::InsertionLineOfItem(TSide side, int itemIndex) {
  if (!RowsCurrent() || itemIndex < 0 || itemIndex >= FDiffItems.size()) return -1;
  if (LineOf(FDiffItems.at(itemIndex), side) >= 0) return -1;
  // Before the side's next line, or after its last one.
  for (int i = itemIndex + 1; i < FDiffItems.size(); ++i)
    if (const int line = LineOf(FDiffItems.at(i), side); line >= 0) return line;
  return int(Text(side).size());
}

bool TTextComparison::Undo() {
  if (!FUndo.CanUndo()) return false;
  TUndoStep step = FUndo.TakeUndo();
  const TChangeReport change = ApplyStep(step, TChangeReport::crUndo);
  const bool swap = step.Swap;
  FUndo.PushRedo(std::move(step));
  if (swap) emit ChangeMade(change);
  else ReportChange(change);
  return true;
}

bool TTextComparison::Redo() {
  if (!FUndo.CanRedo()) return false;
  TUndoStep step = FUndo.TakeRedo();
  const TChangeReport change = ApplyStep(step, TChangeReport::crRedo);
  const bool swap = step.Swap;
  FUndo.PushUndo(std::move(step));
  if (swap) emit ChangeMade(change);
  else ReportChange(change);
  return true;
}

// Brings the sides to the texts the step leads to, and turns the step round. A side is unsaved
// unless its text is now the one its file holds; a side the step leaves as it is keeps its flag,
// so that saving never rewrites a file nobody changed. A swap aligns the rows at once; after any
// other step the caller starts their recomputation.
TChangeReport TTextComparison::ApplyStep(TUndoStep& step, TChangeReport::TKind kind) {
  if (step.Swap) {
    ExchangeSides();
    return {kind, sdLeft, -1, step.Number, true};
  }
  std::optional<TChangeReport> change;
  for (TSide side : AllSides()) {
    if (!step.Sides[side]) continue;
    TSideState& state = FSides[side];
    const qsizetype start = step.Sides[side]->Start;
    step.Sides[side] = ApplyChange(*step.Sides[side], state.Text, state.Version);
    if (!change) change = TChangeReport{kind, side, start, step.Number};
    SetSideUnsaved(side, state.Version != state.SavedVersion);
  }
  return change.value_or(TChangeReport{kind, sdLeft, 0, step.Number});
}

int TTextComparison::LineOfItem(TSide side, int itemIndex) {
  if (!RowsCurrent()) return -1;
  if (itemIndex < 0 || itemIndex >= FDiffItems.size()) return -1;
  const TDiffItem& item = FDiffItems.at(itemIndex);
  const int line = LineOf(item, side);
  return line < Text(side).size() ? line : -1;
}

// ---------------------------------------------------------------------------------------------
// Saving

void TTextComparison::SwitchToUtf8(TSide side) {
  FSides[side].Encoding = TDetectedEncoding{&TEncoding::UTF8(), false, QStringLiteral("UTF-8")};
}

void TTextComparison::SaveSide(TSide side, const QString& path) {
  WriteTextFile(path, Text(side), SaveEncoder(side));
  FSides[side].FileStamp = StampOf(path);
  FSides[side].ContentDigest = WrittenDigest(path);
  const TSideSource saved{path, false};
  if (Source(side) != saved) {
    // The file written is the side's file from now on.
    FSides[side].Source = saved;
    if (FFollower) FFollower->FollowInstead(side, path);
  }
  // The side's own file now holds what the side shows; the other side's file, if the same, does
  // not and is reported.
  if (FFollower && FFollower->IsFollowedFile(side, path)) FFollower->Acknowledge(side);
  MarkSaved(side);
  emit SidesChanged();
}

// ---------------------------------------------------------------------------------------------
// Background recomputation: only the newest job's rows are applied.

void TTextComparison::RecomputeDiffAsync() {
  try {
    FRecompute.Start(Texts(), FOptions, std::move(FKept), FDiffItems);
  } catch (...) {
    // Nothing will bring rows for the changed sides: commands that read the rows refuse until
    // a later recomputation succeeds.
    FRowsOutdated = true;
    RunWaitingCommands();
    throw;
  }
}

void TTextComparison::RowsArrived(const TAlignedRows& rows) {
  FRowsOutdated = false;
  FKept = FRecompute.TakeAlignment();
  if (rows.Patched) PatchRows(rows.Patch);
  else SetRows(rows.Rows);
  emit RecomputationFinished();
  RunWaitingCommands();
}

// The rows stay as they were and no longer describe the sides.
void TTextComparison::RecomputationFailedWith(const QString& reason) {
  FRowsOutdated = true;
  emit RecomputationFailed(reason);
  RunWaitingCommands();
}

void TTextComparison::SupersedeRecomputation() {
  FRecompute.Cancel();
  FRowsOutdated = false;
  // The commands waiting were given for the sides that go.
  if (!FWaiting.isEmpty()) {
    FWaiting.clear();
    ReleaseDiskReports();
  }
}

void TTextComparison::WhenRowsCurrent(std::function<void()> command) {
  if (!FRecompute.InProgress()) return command();
  // A reload would hand the commands rows they did not wait for.
  if (FWaiting.isEmpty()) HoldDiskReports();
  FWaiting.append(std::move(command));
}

// One after the other; a command that changes the sides starts a recomputation, whose rows the
// commands after it wait for.
void TTextComparison::RunWaitingCommands() {
  while (!FWaiting.isEmpty() && !FRecompute.InProgress()) {
    const std::function<void()> command = FWaiting.takeFirst();
    if (FWaiting.isEmpty()) ReleaseDiskReports();
    command();
  }
}

// ---------------------------------------------------------------------------------------------
// Following the files on disk

void TTextComparison::FollowFilesOnDisk() {
  if (FFollower) return;
  FFollower = new TFileFollower(this);
  connect(FFollower, &TFileFollower::Changed, this, [this](int index, TDiskChange change) {
    const TSide side = TSide(index);
    if (change == dcChanged && FileHoldsItsBytes(side)) return;
    if (change == dcRemoved) MarkNotOnDisk(side);
    emit FileChangedOnDisk(side, change);
  });
}

// A file whose mode, owner or times alone changed (chmod, touch) still holds the bytes it was read
// from or written with: nothing to report, and the side's file is in its new state.
bool TTextComparison::FileHoldsItsBytes(TSide side) {
  TSideState& state = FSides[side];
  const TFileStamp now = StampOf(Source(side).Path);
  if (!state.ContentDigest || !now.Exists || !state.FileStamp.Exists || now.Size != state.FileStamp.Size) return false;
  try {
    if (ContentDigest(ReadFileBytes(Source(side).Path)) != *state.ContentDigest) return false;
  } catch (const EVarnoqueError&) {
    return false;  // a file that cannot be read is reported; reading it again says why
  }
  state.FileStamp = now;
  return true;
}

void TTextComparison::StopFollowing() {
  if (FFollower) FFollower->Stop();
}

void TTextComparison::HoldDiskReports() {
  if (FFollower) FFollower->Hold();
}

void TTextComparison::ReleaseDiskReports() {
  if (FFollower) FFollower->Release();
}

void TTextComparison::ReloadSide(TSide side) {
  // The state acknowledged is the one before reading: a change while reading is reported.
  if (FFollower) FFollower->Acknowledge(side);
  TSideState read = ReadTextSide(Source(side).Path);
  SupersedeRecomputation();
  FSides[side].Text = std::move(read.Text);
  FSides[side].Encoding = read.Encoding;
  FSides[side].FileStamp = read.FileStamp;
  FSides[side].ContentDigest = read.ContentDigest;
  FSides[side].Version = ++FLastVersion;
  FUndo.ForgetSide(side);
  MarkSaved(side);
  ComputeRows();
  CheckFileBytes();
  emit SidesChanged();
}
