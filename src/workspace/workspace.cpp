#include "workspace/workspace.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"
#include "workspace/merging.h"

#include <future>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

struct TRowCounts {
  qlonglong Total = 0;
  qlonglong Equal = 0;
  double Percent() const { return ShownEqualPercent(Equal, Total); }
};

TRowCounts CountRows(const TDiffItems& items) {
  TRowCounts counts;
  counts.Total = items.size();
  for (const TDiffItem& item : items)
    if (item.Kind == dkEqual) ++counts.Equal;
  return counts;
}

// An edited line is one line: the breaks of a pasted text are dropped, joining its pieces.
QString JoinedLines(QString text) {
  text.remove(QStringLiteral("\r\n"));
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  // A text editor's own paragraph and line separators are line breaks too.
  text.remove(QChar::ParagraphSeparator);
  text.remove(QChar::LineSeparator);
  return text;
}

const TDetectedEncoding kDocumentEncoding{&TEncoding::UTF8(), true, QStringLiteral("UTF-8 with BOM")};

// A side read from its file: its lines, its encoding and its path.
TSideState ReadSide(const QString& path) {
  TSideState state;
  state.Encoding = LoadTextFile(path, state.Text).Encoding;
  state.Source = {path, false};
  return state;
}
}  // namespace

TWorkspace::TWorkspace(QObject* parent) : QObject(parent) {
  connect(&FRecompute, &TRecomputation::Finished, this, [this](const TDiffItems& rows) { RowsArrived(rows); });
  connect(&FRecompute, &TRecomputation::Failed, this, [this](const QString& reason) { RecomputationFailedWith(reason); });
}

TWorkspace::~TWorkspace() = default;

TDiffOptions TWorkspace::CurrentDiffOptions() const {
  TDiffOptions options;
  options.IgnoreCase = fIgnoreCase;
  options.IgnoreAllWhiteSpace = fIgnoreWhitespace;
  options.IgnoreWsAmount = fIgnoreWSAmount;
  options.IgnoreLeadingWhiteSpace = fIgnoreLeadingWS;
  options.IgnoreTrailingWhiteSpace = fIgnoreTrailingWS;
  options.IgnoreBlankLines = fIgnoreBlankLiness;
  return options;
}

void TWorkspace::SetDiffOptions(const TDiffOptions& options) {
  fIgnoreCase = options.IgnoreCase;
  fIgnoreWhitespace = options.IgnoreAllWhiteSpace;
  fIgnoreWSAmount = options.IgnoreWsAmount;
  fIgnoreLeadingWS = options.IgnoreLeadingWhiteSpace;
  fIgnoreTrailingWS = options.IgnoreTrailingWhiteSpace;
  fIgnoreBlankLiness = options.IgnoreBlankLines;
}

bool TWorkspace::HasDifferences() const { return ::HasDifferences(FDiffItems); }

QString TWorkspace::LineCountPrefix() const {
  return FormatText(Translate(QStringLiteral("%d lines (left file) vs %d lines (right file).")),
                    {qlonglong(Lines(sdLeft).size()), qlonglong(Lines(sdRight).size())});
}

// ---------------------------------------------------------------------------------------------
// Sides and their files

// The one place that writes the unsaved-changes flags.
void TWorkspace::SetSideUnsaved(TSide side, bool unsaved) {
  const bool before = FUnsavedChanges;
  const bool sideBefore = std::exchange(FSides[side].Unsaved, unsaved);
  FUnsavedChanges = std::any_of(FSides.begin(), FSides.end(), [](const TSideState& state) { return state.Unsaved; });
  if (before != FUnsavedChanges || sideBefore != unsaved) emit UnsavedChangesChanged();
  if (sideBefore != unsaved) emit SidesChanged();
}

void TWorkspace::DiscardUnsavedChanges() {
  for (TSide side : AllSides()) SetSideUnsaved(side, false);
}

void TWorkspace::LoadTextSides(const QString& leftPath, const QString& rightPath) {
  for (TSideState& state : FSides) state.Text = {};
  // The right file is read on a thread of its own while the left one is read here; its result
  // (or its error) is taken only once the left side has loaded, as if they were read in turn.
  auto right = std::async(std::launch::async, [&rightPath] { return ReadSide(rightPath); });
  TSideState left;
  try {
    left = ReadSide(leftPath);
  } catch (...) {
    right.wait();
    throw;
  }
  FSides = {std::move(left), right.get()};
}

// ---------------------------------------------------------------------------------------------
// Comparisons

// The comparison shown gives way to another: its running job, its history, the files it followed
// and the folder pair it came from go with it.
void TWorkspace::LeaveComparison() {
  SupersedeRecomputation();
  FNumbering.reset();
  FUndo.Clear();
  StopFollowing();
  FOpenedPair.reset();
  FBinary.reset();
  FFileBytesDiffer = false;
}

// The sides are about to be replaced: the flags go with them too.
void TWorkspace::StartComparison() {
  LeaveComparison();
  DiscardUnsavedChanges();
  FSides = {};
}

void TWorkspace::SetRows(TDiffItems items) {
  FFolderMode = false;
  FDiffItems = std::move(items);
  emit RowsChanged();
}

void TWorkspace::ComputeRows() {
  FNumbering.reset();
  auto numbering = std::make_unique<TKeyNumbering>();
  TDiffItems rows = ComputeDiffWithKeys(LeftLines(), RightLines(), CurrentDiffOptions(), *numbering);
  FNumbering = std::move(numbering);
  SetRows(std::move(rows));
}

void TWorkspace::CompareTextFiles(const QString& leftPath, const QString& rightPath) {
  StartComparison();
  // Followed from the state before reading: a change while the files are read is reported.
  if (FFollower) FFollower->Follow({leftPath, rightPath});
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

// Texts the same in lines and formats may still come from files that differ in their bytes: in
// the breaks of single lines of a text with mixed breaks, for one. Files of other sizes are not read.
void TWorkspace::CheckFileBytes() {
  FFileBytesDiffer = false;
  if (HasDifferences() || !LinesIdentical(LeftLines(), RightLines()) ||
      !FormatDifferences(Format(sdLeft), Format(sdRight)).isEmpty())
    return;
  FFileBytesDiffer = FileBytesDiffer(Source(sdLeft).Path, Source(sdRight).Path);
}

TEqualRowsNote TWorkspace::EqualRowsNote() const {
  if (FFolderMode || FBinary || HasDifferences()) return {};
  if (Source(sdLeft).IsDocument || Source(sdRight).IsDocument) return {};
  const bool identical = LinesIdentical(LeftLines(), RightLines());
  // Bytes read from the files say nothing of sides changed since.
  const bool bytesDiffer = FFileBytesDiffer && !FUnsavedChanges;
  return ::EqualRowsNote(identical, FormatDifferences(Format(sdLeft), Format(sdRight)), bytesDiffer,
                         CurrentDiffOptions());
}

void TWorkspace::CompareDocumentTexts(const QString& leftPath, const std::optional<QString>& leftText,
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
    if (text) FSides[side].Text = SplitSideText(*text);
  }
  if (leftText && rightText) ComputeRows();
  else SetRows({});
  emit SidesChanged();
}

void TWorkspace::RestoreComparison(const TSideStates& sides) {
  StartComparison();
  for (TSide side : AllSides()) {
    const TRecoveredSide& kept = sides[side];
    FSides[side] = kept;
    FSides[side].Unsaved = false;
    bool unsaved = kept.Unsaved;
    if (!unsaved && !kept.Source.IsDocument) {
      // The file holds the side's text, perhaps newer than the one kept.
      try {
        FSides[side] = ReadSide(kept.Source.Path);
      } catch (const EVarnoqueError&) {
        unsaved = true;  // the kept text is the only one left
      }
    }
    SetSideUnsaved(side, unsaved);
  }
  if (!Source(sdLeft).IsDocument && !Source(sdRight).IsDocument && FFollower)
    FFollower->Follow({Source(sdLeft).Path, Source(sdRight).Path});
  ComputeRows();
  emit SidesChanged();
}

void TWorkspace::CompareBinaryFiles(const QString& leftPath, const QString& rightPath) {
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

void TWorkspace::CompareFolders(const QString& leftRoot, const QString& rightRoot) {
  LeaveComparison();
  FFolders = CompareFolderTrees(leftRoot, rightRoot, FCompareFolderContents);
  FFolderMode = true;
  FDiffItems = FFolders.Items;
  emit RowsChanged();
}

// ---------------------------------------------------------------------------------------------
// Changes of the sides

void TWorkspace::EnsureContentLoaded() const {
  if (FFolderMode)
    throw EVarnoqueError(Translate(QStringLiteral("Folder comparison mode: no file contents loaded.")));
}

TSideTexts TWorkspace::Texts() const {
  TSideTexts texts;
  for (TSide side : AllSides()) texts[side] = Text(side);
  return texts;
}

// Every change of the sides: one undo step more and the written side marked unsaved; the step's
// number.
quint64 TWorkspace::BeginChange(TSide changed) {
  const quint64 step = FUndo.Push(Texts());
  SetSideUnsaved(changed, true);
  return step;
}

// The rows follow the changed sides; the views follow the change.
void TWorkspace::EndChange(const TChangeReport& change) {
  RecomputeDiffAsync();
  emit SidesChanged();
  emit ChangeMade(change);
}

bool TWorkspace::CopyBlock(TSide from, TSide to, int itemIndex) {
  EnsureContentLoaded();
  if (!RowsCurrent()) return false;
  if (itemIndex < 0 || itemIndex >= FDiffItems.size()) return false;
  const TBlockCopy copy = PlanBlockCopy(FDiffItems, itemIndex, from, to, Lines(from), Lines(to).size());
  // A block whose copy would change nothing cannot act. An equal row is no block: copying it is
  // a change that writes no line, as the command has always done there.
  const bool equalRow = FDiffItems[itemIndex].Kind == dkEqual;
  if (!equalRow && !ChangesLines(copy, Lines(to))) return false;
  const quint64 step = BeginChange(to);
  FSides[to].Text.Replace(copy.Target.Start, copy.Target.Count, copy.Lines);
  EndChange({TChangeReport::ckBlockCopy, to, copy.Target.Start, step});
  return true;
}

bool TWorkspace::CopySide(TSide from, TSide to) {
  EnsureContentLoaded();
  if (LinesIdentical(Lines(from), Lines(to))) return false;
  // Each line takes the break of the line it replaces, found through the rows where they
  // describe the sides, or else by its place.
  const bool rowsCurrent = RowsCurrent();
  const qsizetype count = Lines(from).size();
  const QList<qsizetype> breaks = rowsCurrent ? BreakSourcesOfSideCopy(FDiffItems, from, to, count, Lines(to).size())
                                              : BreakSourcesByPlace(count, Lines(to).size());
  const quint64 step = BeginChange(to);
  FSides[to].Text.Assign(Lines(from), breaks);
  EndChange({TChangeReport::ckSideCopy, to, 0, step});
  return true;
}

void TWorkspace::CommitLineEdit(TSide side, int lineIndex, const QString& text) {
  EnsureContentLoaded();
  if (lineIndex < 0 || lineIndex >= Lines(side).size()) return;
  const quint64 step = BeginChange(side);
  FSides[side].Text.SetLine(lineIndex, JoinedLines(text));
  EndChange({TChangeReport::ckEdit, side, lineIndex, step});
}

bool TWorkspace::Undo() {
  EnsureContentLoaded();
  if (FUndo.IsEmpty()) return false;
  const TUndoStep step = FUndo.TakeNewest();
  // A side the undo writes holds what no file has; a side it leaves as it is keeps its flag, so
  // that saving never rewrites a file nobody changed.
  std::optional<TSide> first;
  for (TSide side : AllSides()) {
    if (Text(side) == step.Texts[side]) continue;
    if (!first) first = side;
    SetSideUnsaved(side, true);
    FSides[side].Text = step.Texts[side];
  }
  EndChange({TChangeReport::ckUndo, first.value_or(sdLeft), -1, step.Number});
  return true;
}

int TWorkspace::LineOfItem(TSide side, int itemIndex) {
  if (FFolderMode || !RowsCurrent()) return -1;
  if (itemIndex < 0 || itemIndex >= FDiffItems.size()) return -1;
  const TDiffItem& item = FDiffItems[itemIndex];
  const int line = LineOf(item, side);
  return line < Lines(side).size() ? line : -1;
}

// ---------------------------------------------------------------------------------------------
// Saving

void TWorkspace::SwitchToUtf8(TSide side) {
  FSides[side].Encoding = TDetectedEncoding{&TEncoding::UTF8(), false, QStringLiteral("UTF-8")};
}

void TWorkspace::SaveSide(TSide side, const QString& path) {
  EnsureContentLoaded();
  WriteTextFile(path, Text(side), SaveEncoder(side));
  const TSideSource saved{path, false};
  if (Source(side) != saved) {
    // The file written is the side's file from now on.
    FSides[side].Source = saved;
    if (FFollower) FFollower->FollowInstead(side, path);
  }
  // The side's own file now holds what the side shows; the other side's file, if the same, does
  // not and is reported.
  if (FFollower && FFollower->IsFollowedFile(side, path)) FFollower->Acknowledge(side);
  SetSideUnsaved(side, false);
  emit SidesChanged();
}

// ---------------------------------------------------------------------------------------------
// Background recomputation: only the newest job's rows are applied.

void TWorkspace::RecomputeDiffAsync() {
  try {
    FRecompute.Start(LeftLines(), RightLines(), CurrentDiffOptions(), std::move(FNumbering));
  } catch (...) {
    // Nothing will bring rows for the changed sides: commands that read the rows refuse until
    // a later recomputation succeeds.
    FRowsOutdated = true;
    RunWaitingCommands();
    throw;
  }
}

void TWorkspace::RowsArrived(const TDiffItems& rows) {
  FRowsOutdated = false;
  FNumbering = FRecompute.TakeNumbering();
  SetRows(rows);
  emit RecomputationFinished();
  RunWaitingCommands();
}

// The rows stay as they were and no longer describe the sides.
void TWorkspace::RecomputationFailedWith(const QString& reason) {
  FRowsOutdated = true;
  emit RecomputationFailed(reason);
  RunWaitingCommands();
}

void TWorkspace::SupersedeRecomputation() {
  FRecompute.Cancel();
  FRowsOutdated = false;
  // The commands waiting were given for the sides that go.
  if (!FWaiting.isEmpty()) {
    FWaiting.clear();
    ReleaseDiskReports();
  }
}

void TWorkspace::WhenRowsCurrent(std::function<void()> command) {
  if (!FRecompute.InProgress()) return command();
  // A reload would hand the commands rows they did not wait for.
  if (FWaiting.isEmpty()) HoldDiskReports();
  FWaiting.append(std::move(command));
}

// One after the other; a command that changes the sides starts a recomputation, whose rows the
// commands after it wait for.
void TWorkspace::RunWaitingCommands() {
  while (!FWaiting.isEmpty() && !FRecompute.InProgress()) {
    const std::function<void()> command = FWaiting.takeFirst();
    if (FWaiting.isEmpty()) ReleaseDiskReports();
    command();
  }
}

// ---------------------------------------------------------------------------------------------
// Folder comparisons and the pairs opened from them

std::optional<TFolderPair> TWorkspace::FolderPair(int itemIndex) const {
  if (!FFolderMode) return std::nullopt;
  return PairOfRow(FFolders, itemIndex);
}

int TWorkspace::FolderRowOf(const QString& relativePath) const {
  // Case twins are rows of their own: the exact spelling first.
  const qsizetype exact = FFolders.Paths.indexOf(relativePath);
  if (exact >= 0) return int(exact);
  for (int row = 0; row < FFolders.Paths.size(); ++row)
    if (FFolders.Paths[row].compare(relativePath, Qt::CaseInsensitive) == 0) return row;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Following the files on disk

void TWorkspace::FollowFilesOnDisk() {
  if (FFollower) return;
  FFollower = new TFileFollower(this);
  connect(FFollower, &TFileFollower::Changed, this, [this](int index, TDiskChange change) {
    const TSide side = TSide(index);
    if (change == dcRemoved) SetSideUnsaved(side, true);
    emit FileChangedOnDisk(side, change);
  });
}

void TWorkspace::StopFollowing() {
  if (FFollower) FFollower->Stop();
}

void TWorkspace::HoldDiskReports() {
  if (FFollower) FFollower->Hold();
}

void TWorkspace::ReleaseDiskReports() {
  if (FFollower) FFollower->Release();
}

void TWorkspace::ReloadSide(TSide side) {
  EnsureContentLoaded();
  // The state acknowledged is the one before reading: a change while reading is reported.
  if (FFollower) FFollower->Acknowledge(side);
  TSideState read = ReadSide(Source(side).Path);
  SupersedeRecomputation();
  FSides[side].Text = std::move(read.Text);
  FSides[side].Encoding = read.Encoding;
  FUndo.ReplaceSide(side, Texts());
  SetSideUnsaved(side, false);
  ComputeRows();
  CheckFileBytes();
  emit SidesChanged();
}

// ---------------------------------------------------------------------------------------------

bool LinesIdentical(const QStringList& a, const QStringList& b) { return a == b; }

bool HasDifferences(const TDiffItems& items) {
  for (const TDiffItem& item : items)
    if (item.Kind != dkEqual) return true;
  return false;
}

double ShownEqualPercent(qlonglong equal, qlonglong total) {
  if (total <= 0) return 0.0;
  double percent = double(equal) * 100.0 / double(total);
  // One decimal rounds 99.95 up to 100.0 and 0.04 down to 0.0.
  if (equal < total) percent = std::min(percent, 99.9);
  if (equal > 0) percent = std::max(percent, 0.1);
  return percent;
}

QString StatisticsText(const QString& prefix, qlonglong equal, qlonglong total) {
  if (total == 0) return prefix + QLatin1Char(' ') + Translate(QStringLiteral("No comparable lines."));
  const QString format =
      QLatin1Char(' ') + Translate(QStringLiteral("Equal lines: %d of %d (%.1f%%). Different lines: %d."));
  return prefix + FormatText(format, {equal, total, ShownEqualPercent(equal, total), total - equal});
}

QString StatisticsText(const QString& prefix, const TDiffItems& items) {
  const TRowCounts counts = CountRows(items);
  return StatisticsText(prefix, counts.Equal, counts.Total);
}

QString SummaryText(const QString& prefix, const TDiffItems& items) {
  const TRowCounts counts = CountRows(items);
  return Translate(QStringLiteral("Compared:")) + kCrLf + prefix + kCrLf +
         FormatText(Translate(QStringLiteral("Equal lines: %d of %d (%.1f%%).")),
                    {counts.Equal, counts.Total, counts.Percent()}) +
         kCrLf + FormatText(Translate(QStringLiteral("Different lines: %d.")), {counts.Total - counts.Equal});
}
