#pragma once
// The comparison workspace: the two sides with their files' encodings and line breaks, the aligned
// rows, the comparison options, the undo history, the unsaved-changes flags and the background
// recomputation that brings the rows up to date after every change. The main window shows it and
// calls its commands; the headless compare command uses it on its own. Qt Core only.

#include "diff/diffengine.h"
#include "workspace/binaryfiles.h"
#include "folders/folderlisting.h"
#include "text/encoding.h"
#include "text/textfile.h"
#include "workspace/filefollower.h"
#include "workspace/formatnotes.h"
#include "workspace/recompute.h"
#include "workspace/side.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// Where the grid stood: kept with an undo snapshot and handed back by the undo.
struct TGridPosition {
  qint32 SelectedRow = 0;
  qint32 SelectedCol = 0;
  qint32 TopRow = 0;
};

// One undo snapshot: both sides (by TSide) and where the grid stood.
struct TUndoState {
  std::array<TSideText, 2> Texts;
  qint32 SelectedRow = 0;
  qint32 SelectedCol = 0;
  qint32 TopRow = 0;
};

// At most this many changes can be undone.
constexpr int MaxUndoStates = 3;

// Where a side's lines came from.
struct TSideSource {
  QString Path;             // the file the lines were read from, or the document whose text they are
  bool IsDocument = false;  // the lines are a document's extracted text, not the file's own bytes
  friend bool operator==(const TSideSource&, const TSideSource&) = default;
};

// One side of a comparison as a recovery file keeps it.
struct TRecoveredSide {
  TSideSource Source;
  bool Unsaved = false;
  TDetectedEncoding Encoding;
  TSideText Text;
};

class TWorkspace : public QObject {
  Q_OBJECT

public:
  explicit TWorkspace(QObject* parent = nullptr);
  ~TWorkspace() override;

  // ---- State
  const QStringList& LeftLines() const { return FTexts[sdLeft].Lines(); }
  const QStringList& RightLines() const { return FTexts[sdRight].Lines(); }
  const QStringList& Lines(TSide side) const { return FTexts[side].Lines(); }
  // A side's lines with the line break each one ends with.
  const TSideText& Text(TSide side) const { return FTexts[side]; }
  const TDiffItems& DiffItems() const { return FDiffItems; }
  const QString& EncName(TSide side) const { return side == sdLeft ? FLeftEncName : FRightEncName; }
  bool HasBOM(TSide side) const { return side == sdLeft ? FLeftHasBOM : FRightHasBOM; }
  // The side's encoding, byte-order mark and name.
  TDetectedEncoding Encoding(TSide side) const;
  const TLineBreakStyle& LineBreaks(TSide side) const { return FTexts[side].Style(); }
  // The encoding, byte-order mark and line breaks the side is written with.
  TTextFormat Format(TSide side) const;
  const TSideSource& Source(TSide side) const { return FSources[side]; }
  bool FolderMode() const { return FFolderMode; }
  // The folder comparison shown while FolderMode() holds.
  const TFolderComparison& Folders() const { return FFolders; }
  // Either side holds changes that were not saved.
  bool UnsavedChanges() const { return FUnsavedChanges; }
  bool SideHasUnsavedChanges(TSide side) const { return FSideUnsaved[side]; }
  int UndoCount() const { return int(FUndoStack.size()); }
  bool HasDifferences() const;
  // How the two files of a text comparison differ although its rows are all equal (in format,
  // in bytes, or only in what the options ignore); empty when the rows differ or the files do
  // not. A document's extracted text has no format of its own.
  TEqualRowsNote EqualRowsNote() const;
  // "%d lines (left file) vs %d lines (right file)." filled with the two line counts.
  QString LineCountPrefix() const;

  TDiffOptions CurrentDiffOptions() const;
  void SetDiffOptions(const TDiffOptions& options);

  // ---- Comparisons: each replaces the sides or the rows, empties the undo history and
  // supersedes a recomputation still running.

  // Loads both files and aligns them. On a read or decoding failure the error travels on and
  // no row is left that points at a line of the sides that were emptied.
  void CompareTextFiles(const QString& leftPath, const QString& rightPath);
  // The extracted texts of two documents become the sides, held as UTF-8 with a byte-order mark.
  // A side whose extraction failed (no text) is left empty, and so are the rows.
  void CompareDocumentTexts(const QString& leftPath, const std::optional<QString>& leftText, const QString& rightPath,
                            const std::optional<QString>& rightText);
  // Compares two files that are neither text nor documents byte by byte; the sides are emptied.
  void CompareBinaryFiles(const QString& leftPath, const QString& rightPath);
  // The outcome of the byte comparison shown; none for any other comparison.
  const std::optional<TBinaryComparison>& Binary() const { return FBinary; }
  // Lists both trees and shows their files; the sides are left as they are.
  void CompareFolders(const QString& leftRoot, const QString& rightRoot);
  // Forgets the unsaved changes of both sides (the user chose to discard them).
  void DiscardUnsavedChanges();
  // Shows the comparison again that a recovery file kept (see recovery.h): a side that had
  // unsaved changes gets the kept text, marked unsaved; a side without reads its file again, or
  // takes the kept text where the file cannot be read (marked unsaved then, since its text is
  // only here) or is a document.
  void RestoreComparison(const std::array<TRecoveredSide, 2>& sides);

  // ---- Folder comparisons and the file pairs opened from them
  // Files of equal size in a folder comparison are also compared byte by byte.
  bool CompareFolderContents() const { return FCompareFolderContents; }
  void SetCompareFolderContents(bool on) { FCompareFolderContents = on; }
  // The file pair of a row of the folder comparison; none for a one-sided row or outside folder
  // mode.
  std::optional<TFolderPair> FolderPair(int itemIndex) const;
  // The row of the folder comparison that shows the relative path (in that spelling, else
  // ignoring case); -1 when none.
  int FolderRowOf(const QString& relativePath) const;
  // The pair the comparison shown was opened from; none when it was not opened from a folder
  // comparison. Every comparison forgets it.
  const std::optional<TFolderPair>& OpenedPair() const { return FOpenedPair; }
  void SetOpenedPair(const TFolderPair& pair) { FOpenedPair = pair; }

  // ---- Following the files on disk
  // From now on a text comparison follows its two files and reports their changes
  // (FileChangedOnDisk). Saving a side over its own file is no change.
  void FollowFilesOnDisk();
  // Reads the side's file again and aligns the sides. The side's unsaved changes are gone, in
  // the undo history too. On a read or decoding failure the error travels on and the side stays.
  void ReloadSide(TSide side);
  // Reports of changed files wait while held; see TDiskReportHold.
  void HoldDiskReports();
  void ReleaseDiskReports();

  // ---- Changes of the sides: each pushes an undo snapshot, marks the side it writes as
  // unsaved and starts a recomputation. Raise EVarnoqueError in a folder comparison.

  // Copies the block that holds the item over the other side. False, changing nothing, when the
  // copy would change nothing (an equal row, a block without lines on the source side), when the
  // rows do not describe the sides (a recomputation failed) or the index is outside the rows.
  // A copied line takes the line break of the line it replaces, an added one the side's most
  // common break.
  bool CopyBlock(TSide from, int itemIndex, const TGridPosition& position);
  // Gives the other side the lines of this one; false, changing nothing, when they are identical
  // already. Line breaks are kept as in a copy of every block where the rows describe the sides
  // (no recomputation is running), and line by line otherwise.
  bool CopySide(TSide from, const TGridPosition& position);
  // Replaces one line of a side, keeping its line break; line breaks in the text are removed.
  void CommitLineEdit(TSide side, int lineIndex, const QString& text, const TGridPosition& position);
  // Restores the newest snapshot; false when there is none. The snapshot's grid position is
  // handed back.
  bool Undo(TGridPosition& position);
  // Recomputes the rows with the current options (after the options changed).
  void RecomputeDiffAsync();

  // ---- Saving
  // The encoder a side is written with: UTF-8 read without a byte-order mark is written without one.
  const TEncoding& SaveEncoder(TSide side) const;
  // Every character of the side can be written in its encoding.
  bool CanSaveInOwnEncoding(TSide side) const;
  // From now on the side is written as UTF-8 without a byte-order mark.
  void SwitchToUtf8(TSide side);
  // Writes the side to the file in its encoding and line breaks, and clears its unsaved flag. A
  // text side saved to another file now stands for that file: it is followed on disk and saved
  // to; so is a document's text, which from then on is that file's text.
  void SaveSide(TSide side, const QString& path);

  // ---- Guards and the rows' currency
  // Raises EVarnoqueError when the commands that need the two texts cannot run.
  void EnsureContentLoaded() const;
  bool RecomputationInProgress() const { return FDiffRecomputeInProgress; }
  // Waits for the rows of a running recomputation; false when the rows do not describe the sides.
  bool WaitForCurrentRows();
  // The line of a side that item row shows; -1 when the item has none or the rows are stale.
  int LineOfItem(TSide side, int itemIndex);

  // ---- Hooks for tests: how the rows are computed (instead of the engine) and how a job is
  // started.
  using TJobStarter = std::function<void(std::function<void()>)>;
  void SetComputeDiff(TComputeDiffFunction compute) { FComputeDiff = std::move(compute); }
  void SetJobStarter(TJobStarter starter) { FStartJob = std::move(starter); }

  // The lines of the loaded sides share their file's text (see LoadTextFile): only for a workspace
  // whose sides are kept, unchanged, until the process ends.
  void KeepLoadedTexts() { FKeepTexts = true; }
  // Aligns the two sides with the current options into the rows, synchronously.
  void ComputeRows();

signals:
  // The rows were replaced (a comparison, or the newest recomputation arrived).
  void RowsChanged();
  // The newest recomputation has been applied.
  void RecomputationFinished();
  // The newest recomputation failed; the rows stay as they were.
  void RecomputationFailed(const QString& reason);
  // A side's unsaved-changes flag changed.
  void UnsavedChangesChanged();
  // A followed file changed on disk. The side of a removed file is marked unsaved: its text is
  // now only here.
  void FileChangedOnDisk(TSide side, TDiskChange change);
  // A side's text, file or unsaved flag changed: what a recovery file holds is out of date.
  void SidesChanged();

private:
  void SetSideEncoding(TSide side, const TDetectedEncoding& encoding);
  void SetSideUnsaved(TSide side, bool unsaved);
  void LoadTextSides(const QString& leftPath, const QString& rightPath);
  void LeaveComparison();
  void StartComparison();
  void SetRows(TDiffItems items);
  void BeginChange(TSide changed, const TGridPosition& position);
  void PushUndoState(const TGridPosition& position);
  void ClearUndoStack();
  void SupersedeRecomputation();
  void CompleteRecomputation(qint32 jobId, TRecomputeResult& result);
  void ReplaceSideInUndoHistory(TSide side);
  void StopFollowing();
  void CheckFileBytes();

  std::array<TSideText, 2> FTexts;
  TDiffItems FDiffItems;
  const TEncoding* FLeftEncoding;
  const TEncoding* FRightEncoding;
  bool FLeftHasBOM = false;
  bool FRightHasBOM = false;
  QString FLeftEncName;
  QString FRightEncName;
  std::array<TSideSource, 2> FSources;
  TUTF8NoBOMEncoding FUtf8NoBOM;
  bool fIgnoreCase = false;
  bool fIgnoreWhitespace = false;
  bool fIgnoreWSAmount = false;
  bool fIgnoreLeadingWS = false;
  bool fIgnoreTrailingWS = false;
  bool fIgnoreBlankLiness = false;
  QList<TUndoState> FUndoStack;
  bool FFolderMode = false;
  TFolderComparison FFolders;
  bool FCompareFolderContents = false;
  std::optional<TFolderPair> FOpenedPair;
  std::optional<TBinaryComparison> FBinary;
  // The two files of the text comparison hold other bytes; asked only of texts that are the same
  // in lines and formats.
  bool FFileBytesDiffer = false;
  TFileFollower* FFollower = nullptr;  // a child; none until FollowFilesOnDisk
  // Set exactly when either side's flag is.
  bool FUnsavedChanges = false;
  std::array<bool, 2> FSideUnsaved{false, false};

  qint32 FDiffRecomputeJobId = 0;
  bool FDiffRecomputeInProgress = false;
  // The rows no longer describe the sides: the newest recomputation failed.
  bool FRowsOutdated = false;
  std::shared_ptr<TRecomputeChannel> FRecomputeChannel;
  TComputeDiffFunction FComputeDiff;  // none: the engine
  // The key numbering of the sides the rows are for, which the next recomputation starts from;
  // none while a recomputation has it, and for sides kept unchanged.
  std::unique_ptr<TKeyNumbering> FNumbering;
  TJobStarter FStartJob;

  bool FKeepTexts = false;
  QString FLeftText;
  QString FRightText;
};

// Reports of changed files wait while it lives: no side is reloaded in the middle of a command.
class TDiskReportHold {
public:
  explicit TDiskReportHold(TWorkspace& workspace) : FWorkspace(workspace) { FWorkspace.HoldDiskReports(); }
  ~TDiskReportHold() { FWorkspace.ReleaseDiskReports(); }
  TDiskReportHold(const TDiskReportHold&) = delete;
  TDiskReportHold& operator=(const TDiskReportHold&) = delete;

private:
  TWorkspace& FWorkspace;
};

// True when both lists hold the same lines, compared exactly.
bool LinesIdentical(const QStringList& a, const QStringList& b);
bool HasDifferences(const TDiffItems& items);

// The share of equal rows in percent, as shown with one decimal: never 100.0 while a row differs,
// never 0.0 while one is equal.
double ShownEqualPercent(qlonglong equal, qlonglong total);
// The status line: the prefix, then the equal and different row counts (or "No comparable lines.").
QString StatisticsText(const QString& prefix, const TDiffItems& items);
QString StatisticsText(const QString& prefix, qlonglong equal, qlonglong total);
// The four lines of the summary box.
QString SummaryText(const QString& prefix, const TDiffItems& items);
