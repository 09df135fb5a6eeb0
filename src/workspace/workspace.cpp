#include "workspace/workspace.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"
#include "workspace/merging.h"

#include <QCoreApplication>
#include <QThreadPool>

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
}  // namespace

TWorkspace::TWorkspace(QObject* parent)
    : QObject(parent),
      FLeftEncoding(&TEncoding::ANSI()),
      FRightEncoding(&TEncoding::ANSI()),
      FLeftEncName(QStringLiteral("ANSI/ASCII")),
      FRightEncName(QStringLiteral("ANSI/ASCII")),
      FRecomputeChannel(std::make_shared<TRecomputeChannel>(this)),
      FStartJob([](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); }) {}

// A job still running never reaches a destroyed workspace.
TWorkspace::~TWorkspace() { FRecomputeChannel->Close(); }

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
                    {qlonglong(FTexts[sdLeft].size()), qlonglong(FTexts[sdRight].size())});
}

// ---------------------------------------------------------------------------------------------
// Sides and their files

void TWorkspace::SetSideEncoding(TSide side, const TDetectedEncoding& encoding) {
  (side == sdLeft ? FLeftEncoding : FRightEncoding) = encoding.Encoding;
  (side == sdLeft ? FLeftHasBOM : FRightHasBOM) = encoding.HasBOM;
  (side == sdLeft ? FLeftEncName : FRightEncName) = encoding.Name;
}

TDetectedEncoding TWorkspace::Encoding(TSide side) const {
  return {side == sdLeft ? FLeftEncoding : FRightEncoding, HasBOM(side), EncName(side)};
}

TTextFormat TWorkspace::Format(TSide side) const { return {Encoding(side), LineBreaks(side)}; }

// The one place that writes the unsaved-changes flags.
void TWorkspace::SetSideUnsaved(TSide side, bool unsaved) {
  const bool before = FUnsavedChanges;
  const bool sideBefore = FSideUnsaved[side];
  FSideUnsaved[side] = unsaved;
  FUnsavedChanges = FSideUnsaved[sdLeft] || FSideUnsaved[sdRight];
  if (before != FUnsavedChanges || sideBefore != unsaved) emit UnsavedChangesChanged();
  if (sideBefore != unsaved) emit SidesChanged();
}

void TWorkspace::DiscardUnsavedChanges() {
  SetSideUnsaved(sdLeft, false);
  SetSideUnsaved(sdRight, false);
}

void TWorkspace::LoadTextSides(const QString& leftPath, const QString& rightPath) {
  FTexts = {};
  // The right file is read on a thread of its own while the left one is read here; its result
  // (or its error) is taken only once the left side has loaded, as if they were read in turn.
  TSideText rightLines;
  QString* rightText = FKeepTexts ? &FRightText : nullptr;
  auto right = std::async(std::launch::async, [&rightPath, &rightLines, rightText] {
    return LoadTextFile(rightPath, rightLines, rightText);
  });
  TTextFormat leftFormat;
  try {
    leftFormat = LoadTextFile(leftPath, FTexts[sdLeft], FKeepTexts ? &FLeftText : nullptr);
  } catch (...) {
    right.wait();
    throw;
  }
  SetSideEncoding(sdLeft, leftFormat.Encoding);
  FSources[sdLeft] = {leftPath, false};
  SetSideEncoding(sdRight, right.get().Encoding);
  FSources[sdRight] = {rightPath, false};
  FTexts[sdRight] = std::move(rightLines);
}

// ---------------------------------------------------------------------------------------------
// Comparisons

// The comparison shown gives way to another: its running job, its history, the files it followed
// and the folder pair it came from go with it.
void TWorkspace::LeaveComparison() {
  SupersedeRecomputation();
  FNumbering.reset();
  ClearUndoStack();
  StopFollowing();
  FOpenedPair.reset();
  FBinary.reset();
  FFileBytesDiffer = false;
}

// The sides are about to be replaced: the flags go with them too.
void TWorkspace::StartComparison() {
  LeaveComparison();
  FTexts = {};
  FSources = {};
  DiscardUnsavedChanges();
}

void TWorkspace::SetRows(TDiffItems items) {
  FFolderMode = false;
  FDiffItems = std::move(items);
  emit RowsChanged();
}

// Sides that are kept unchanged need no numbering for later changes.
void TWorkspace::ComputeRows() {
  FNumbering.reset();
  if (FKeepTexts) return SetRows(ComputeDiff(LeftLines(), RightLines(), CurrentDiffOptions()));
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
  FFileBytesDiffer = FileBytesDiffer(FSources[sdLeft].Path, FSources[sdRight].Path);
}

TEqualRowsNote TWorkspace::EqualRowsNote() const {
  if (FFolderMode || FBinary || HasDifferences()) return {};
  if (FSources[sdLeft].IsDocument || FSources[sdRight].IsDocument) return {};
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
  for (TSide side : {sdLeft, sdRight}) {
    const auto& [path, text] = sides[side];
    // Also a side whose extraction failed stands for its document: what it is given later is
    // never saved over the document, and is saved as a document's text is.
    FSources[side] = {path, true};
    SetSideEncoding(side, kDocumentEncoding);
    if (text) FTexts[side] = SplitSideText(*text);
  }
  if (leftText && rightText) ComputeRows();
  else SetRows({});
  emit SidesChanged();
}

void TWorkspace::RestoreComparison(const std::array<TRecoveredSide, 2>& sides) {
  StartComparison();
  for (TSide side : {sdLeft, sdRight}) {
    const TRecoveredSide& kept = sides[side];
    FSources[side] = kept.Source;
    SetSideEncoding(side, kept.Encoding);
    FTexts[side] = kept.Text;
    bool unsaved = kept.Unsaved;
    if (!unsaved && !kept.Source.IsDocument) {
      // The file holds the side's text, perhaps newer than the one kept.
      try {
        TSideText text;
        SetSideEncoding(side, LoadTextFile(kept.Source.Path, text).Encoding);
        FTexts[side] = std::move(text);
      } catch (const EVarnoqueError&) {
        unsaved = true;  // the kept text is the only one left
      }
    }
    SetSideUnsaved(side, unsaved);
  }
  if (!FSources[sdLeft].IsDocument && !FSources[sdRight].IsDocument && FFollower)
    FFollower->Follow({FSources[sdLeft].Path, FSources[sdRight].Path});
  ComputeRows();
  emit SidesChanged();
}

void TWorkspace::CompareBinaryFiles(const QString& leftPath, const QString& rightPath) {
  StartComparison();
  FSources = {TSideSource{leftPath, false}, TSideSource{rightPath, false}};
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

void TWorkspace::PushUndoState(const TGridPosition& position) {
  FUndoStack.append(TUndoState{FTexts, position.SelectedRow, position.SelectedCol, position.TopRow});
  while (FUndoStack.size() > MaxUndoStates) FUndoStack.removeFirst();
}

void TWorkspace::ClearUndoStack() { FUndoStack.clear(); }

// Every change of the sides: one snapshot more and the written side marked unsaved.
void TWorkspace::BeginChange(TSide changed, const TGridPosition& position) {
  PushUndoState(position);
  SetSideUnsaved(changed, true);
}

bool TWorkspace::CopyBlock(TSide from, int itemIndex, const TGridPosition& position) {
  EnsureContentLoaded();
  if (!WaitForCurrentRows()) return false;
  if (itemIndex < 0 || itemIndex >= FDiffItems.size()) return false;
  const TSide to = OtherSide(from);
  const TBlockCopy copy = PlanBlockCopy(FDiffItems, itemIndex, from, Lines(from), Lines(to).size());
  // A block whose copy would change nothing cannot act. An equal row is no block: copying it is
  // a change that writes no line, as the command has always done there.
  const bool equalRow = FDiffItems[itemIndex].Kind == dkEqual;
  if (!equalRow && !ChangesLines(copy, Lines(to))) return false;
  BeginChange(to, position);
  FTexts[to].Replace(copy.Target.Start, copy.Target.Count, copy.Lines);
  RecomputeDiffAsync();
  emit SidesChanged();
  return true;
}

bool TWorkspace::CopySide(TSide from, const TGridPosition& position) {
  EnsureContentLoaded();
  if (LinesIdentical(LeftLines(), RightLines())) return false;
  // Each line takes the break of the line it replaces, found through the rows where they
  // describe the sides, or else by its place.
  const TSide to = OtherSide(from);
  const bool rowsCurrent = !FDiffRecomputeInProgress && !FRowsOutdated;
  const qsizetype count = Lines(from).size();
  const QList<qsizetype> breaks = rowsCurrent ? BreakSourcesOfSideCopy(FDiffItems, from, count, Lines(to).size())
                                              : BreakSourcesByPlace(count, Lines(to).size());
  BeginChange(to, position);
  FTexts[to].Assign(Lines(from), breaks);
  RecomputeDiffAsync();
  emit SidesChanged();
  return true;
}

void TWorkspace::CommitLineEdit(TSide side, int lineIndex, const QString& text, const TGridPosition& position) {
  EnsureContentLoaded();
  if (lineIndex < 0 || lineIndex >= Lines(side).size()) return;
  BeginChange(side, position);
  FTexts[side].SetLine(lineIndex, JoinedLines(text));
  RecomputeDiffAsync();
  emit SidesChanged();
}

bool TWorkspace::Undo(TGridPosition& position) {
  EnsureContentLoaded();
  if (FUndoStack.isEmpty()) return false;
  const TUndoState state = FUndoStack.takeLast();
  // A side the undo writes holds what no file has; a side it leaves as it is keeps its flag, so
  // that saving never rewrites a file nobody changed.
  for (TSide side : {sdLeft, sdRight}) {
    if (FTexts[side] == state.Texts[side]) continue;
    SetSideUnsaved(side, true);
    FTexts[side] = state.Texts[side];
  }
  RecomputeDiffAsync();
  emit SidesChanged();
  position = {state.SelectedRow, state.SelectedCol, state.TopRow};
  return true;
}

int TWorkspace::LineOfItem(TSide side, int itemIndex) {
  if (FFolderMode || !WaitForCurrentRows()) return -1;
  if (itemIndex < 0 || itemIndex >= FDiffItems.size()) return -1;
  const TDiffItem& item = FDiffItems[itemIndex];
  const int line = side == sdLeft ? item.LeftIndex : item.RightIndex;
  return line < Lines(side).size() ? line : -1;
}

// ---------------------------------------------------------------------------------------------
// Saving

const TEncoding& TWorkspace::SaveEncoder(TSide side) const {
  const TEncoding* encoding = side == sdLeft ? FLeftEncoding : FRightEncoding;
  if (encoding == &TEncoding::UTF8() && !HasBOM(side)) return FUtf8NoBOM;
  return *encoding;
}

bool TWorkspace::CanSaveInOwnEncoding(TSide side) const {
  return SaveEncoder(side).CanEncode(Lines(side).join(QChar(u'\n')));
}

void TWorkspace::SwitchToUtf8(TSide side) {
  SetSideEncoding(side, TDetectedEncoding{&TEncoding::UTF8(), false, QStringLiteral("UTF-8")});
}

void TWorkspace::SaveSide(TSide side, const QString& path) {
  EnsureContentLoaded();
  WriteTextFile(path, FTexts[side], SaveEncoder(side));
  const TSideSource saved{path, false};
  if (FSources[side] != saved) {
    // The file written is the side's file from now on.
    FSources[side] = saved;
    if (FFollower) FFollower->FollowInstead(side, path);
  }
  // The side's own file now holds what the side shows; the other side's file, if the same, does
  // not and is reported.
  if (FFollower && FFollower->IsFollowedFile(side, path)) FFollower->Acknowledge(side);
  SetSideUnsaved(side, false);
  emit SidesChanged();
}

// ---------------------------------------------------------------------------------------------
// Background recomputation. Each job works on its own copies of the two sides (shared,
// copy-on-write, so copying costs nothing) and hands its rows back to the UI thread, where only
// the newest job's rows are applied.

void TWorkspace::RecomputeDiffAsync() {
  auto job = std::make_shared<TRecomputeJob>();
  job->Opts = CurrentDiffOptions();
  job->LeftCopy = LeftLines();
  job->RightCopy = RightLines();
  job->Compute = FComputeDiff;
  if (!job->Compute) job->Numbering = FNumbering ? std::move(FNumbering) : std::make_unique<TKeyNumbering>();
  job->JobId = ++FDiffRecomputeJobId;
  FDiffRecomputeInProgress = true;
  std::shared_ptr<TRecomputeChannel> channel = FRecomputeChannel;
  try {
    FStartJob([job, channel] {
      auto result = std::make_shared<TRecomputeResult>();
      try {
        if (job->Compute) {
          result->Items = job->Compute(job->LeftCopy, job->RightCopy, job->Opts);
        } else {
          result->Items = ComputeDiffWithKeys(job->LeftCopy, job->RightCopy, job->Opts, *job->Numbering);
          result->Numbering = std::move(job->Numbering);
        }
      } catch (const std::bad_alloc&) {
        result->OutOfMemory = result->Failed = true;
      } catch (const std::exception& error) {
        result->Failure = QString::fromUtf8(error.what());
        result->Failed = true;
      } catch (...) {
        result->Failed = true;
      }
      job->LeftCopy.clear();
      job->RightCopy.clear();
      const qint32 jobId = job->JobId;
      channel->Post([channel, result, jobId] {
        if (auto* workspace = qobject_cast<TWorkspace*>(channel->Target()))
          workspace->CompleteRecomputation(jobId, *result);
      });
    });
  } catch (...) {
    // Nothing will bring rows for the changed sides: commands that read the rows refuse until
    // a later recomputation succeeds.
    FDiffRecomputeInProgress = false;
    FRowsOutdated = true;
    throw;
  }
}

void TWorkspace::CompleteRecomputation(qint32 jobId, TRecomputeResult& result) {
  if (jobId != FDiffRecomputeJobId) return;  // a newer job, or a new comparison, supersedes it
  FDiffRecomputeInProgress = false;
  if (result.Failed) {
    // The rows stay as they were and no longer describe the sides.
    FRowsOutdated = true;
    emit RecomputationFailed(result.OutOfMemory ? Translate(QStringLiteral("Out of memory.")) : result.Failure);
    return;
  }
  FRowsOutdated = false;
  FNumbering = std::move(result.Numbering);
  SetRows(std::move(result.Items));
  emit RecomputationFinished();
}

void TWorkspace::SupersedeRecomputation() {
  if (FDiffRecomputeInProgress) ++FDiffRecomputeJobId;
  FDiffRecomputeInProgress = false;
  FRowsOutdated = false;
}

bool TWorkspace::WaitForCurrentRows() {
  // The worker is fast; user input and reloads wait meanwhile, so nothing acts on the old rows.
  const TDiskReportHold hold(*this);
  while (FDiffRecomputeInProgress)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  return !FRowsOutdated;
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
  TSideText text;
  const TTextFormat format = LoadTextFile(FSources[side].Path, text);
  SupersedeRecomputation();
  FTexts[side] = std::move(text);
  SetSideEncoding(side, format.Encoding);
  ReplaceSideInUndoHistory(side);
  SetSideUnsaved(side, false);
  ComputeRows();
  CheckFileBytes();
  emit SidesChanged();
}

// Undo never brings back a side's text that its file replaced: every snapshot takes the new text,
// and one that then equals the sides undoes nothing and goes.
void TWorkspace::ReplaceSideInUndoHistory(TSide side) {
  for (TUndoState& state : FUndoStack) state.Texts[side] = FTexts[side];
  FUndoStack.removeIf([this](const TUndoState& state) { return state.Texts == FTexts; });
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
