#pragma once
// The model of a text comparison (two files, two documents' texts, or two files byte by byte):
// the sides, each in one record with its encoding and line breaks, the aligned rows, the
// comparison options, the undo history, the unsaved flags, the following of the files on disk and
// the background recomputation that brings the rows up to date after every change. The window's
// text view shows it and calls its commands; the headless command uses it for documents and
// patches. Qt Core only.

#include "diff/diffengine.h"
#include "diff/movedblocks.h"
#include "folders/folderlisting.h"
#include "text/encoding.h"
#include "text/textfile.h"
#include "workspace/binaryfiles.h"
#include "workspace/comparison.h"
#include "workspace/filefollower.h"
#include "workspace/formatnotes.h"
#include "workspace/alignment.h"
#include "workspace/opening.h"
#include "workspace/recompute.h"
#include "workspace/sidestate.h"
#include "workspace/statistics.h"
#include "workspace/undohistory.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// How a restored side whose text was left in its file came back.
enum TRestoreNote : quint8 {
  rnNone,            // as kept (or its text was kept)
  rnFileChanged,     // the file changed since: the side shows it as it is now
  rnFileUnreadable,  // the file is gone or cannot be read: the side is empty
};
using TRestoreNotes = std::array<TRestoreNote, SideCount>;

// What a change of the sides did, for the views that show them: they follow it, and go back to
// where they stood when its step is undone.
struct TChangeReport {
  // crEdit replaced one line by one; crLinesAdded replaced it by several, or added lines.
  enum TKind : quint8 { crEdit, crLinesAdded, crBlockCopy, crSideCopy, crBlockDelete, crSwap, crUndo, crRedo };
  TKind Kind = crEdit;
  TSide Side = sdLeft;      // the side written; for an undo or redo, the first side it wrote
  qsizetype FirstLine = 0;  // the first line written (an edit: the edited line); -1 for a swap
  quint64 Step = 0;         // the undo step the change made, or the one undone or made again
  bool SidesSwapped = false;  // the sides changed places (a swap, or its undo or redo)
};
Q_DECLARE_METATYPE(TChangeReport)

class TTextComparison : public TComparison {
  Q_OBJECT

public:
  explicit TTextComparison(QObject* parent = nullptr);
  ~TTextComparison() override;

  TComparisonKind Kind() const override { return ckText; }
  // The two sides' files (or documents).
  QStringList Paths() const override;
  bool PathUnsaved(qsizetype index) const override;
  bool HasDifferences() const override;
  // The status line with the line counts before the statistics.
  QString StatusText() const override { return StatusText(LineCountPrefix()); }
  // The status line: the prefix, the equal and different rows, how files whose rows are all equal
  // still differ, and the options that leave differences out; a byte comparison's outcome.
  QString StatusText(const QString& prefix) const;
  // The summary box after a comparison: the prefix and the figures, and how files whose rows are
  // all equal still differ; empty when there are no rows.
  QString SummaryText(const QString& prefix) const;

  // ---- State
  // Everything about one side.
  const TSideState& Side(TSide side) const { return FSides[side]; }
  const TSideStates& Sides() const { return FSides; }
  // A side's lines with the line break each one ends with.
  const TLineStore& Text(TSide side) const { return FSides[side].Text; }
  // Every line of a side as a string: for checks on small sides.
  // The side's text was read (a document's text extracted); false while or after it failed.
  bool SideRead(TSide side) const { return FSides[side].Read; }
  QStringList Lines(TSide side) const { return FSides[side].Text.Texts(); }
  const TDiffItems& DiffItems() const { return FDiffItems; }
  // The rows' moved blocks, found anew whenever the rows change.
  const TMovedBlocks& MovedBlocks() const { return FMoved; }
  // The rows the newest rows replaced: all of them, or a stretch (for views that keep the rest).
  const TRowsChange& LastRowsChange() const { return FRowsChange; }
  const QString& EncName(TSide side) const { return FSides[side].Encoding.Name; }
  bool HasBOM(TSide side) const { return FSides[side].Encoding.HasBOM; }
  // The side's encoding, byte-order mark and name.
  const TDetectedEncoding& Encoding(TSide side) const { return FSides[side].Encoding; }
  TLineBreakStyle LineBreaks(TSide side) const { return FSides[side].Text.Style(); }
  // The encoding, byte-order mark and line breaks the side is written with.
  TTextFormat Format(TSide side) const { return FSides[side].Format(); }
  const TSideSource& Source(TSide side) const { return FSides[side].Source; }
  // Either side holds changes that were not saved.
  bool UnsavedChanges() const override { return FUnsavedChanges; }
  bool SideHasUnsavedChanges(TSide side) const { return FSides[side].Unsaved; }
  int UndoCount() const { return FUndo.Count(); }
  int RedoCount() const { return FUndo.RedoCount(); }
  // The bytes the sides and their undo steps hold, text and line tables, each counted once.
  qsizetype HeldBytes() const;
  // How the two files of a text comparison differ although its rows are all equal (in format,
  // in bytes, or only in what the options ignore); empty when the rows differ or the files do
  // not. A document's extracted text has no format of its own.
  TEqualRowsNote EqualRowsNote() const;
  // "%d lines (left file) vs %d lines (right file)." filled with the two line counts.
  QString LineCountPrefix() const { return ::LineCountPrefix(Text(sdLeft).size(), Text(sdRight).size()); }

  TDiffOptions CurrentDiffOptions() const { return FOptions; }
  void SetDiffOptions(const TDiffOptions& options) { FOptions = options; }

  // ---- Comparisons: each replaces the sides or the rows, empties the undo history and
  // supersedes a recomputation still running.

  // Loads both files and aligns them. On a read or decoding failure the error travels on and
  // no row is left that points at a line of the sides that were emptied.
  void CompareTextFiles(const QString& leftPath, const QString& rightPath);
  // The extracted texts of two documents become the sides, held as UTF-8 with a byte-order mark.
  // A side whose extraction failed (no text) is left empty, and so are the rows.
  void CompareDocumentTexts(const QString& leftPath, const std::optional<QString>& leftText, const QString& rightPath,
                            const std::optional<QString>& rightText);
  // A file beside an empty side: the side's path is where the file would be, so that saving
  // the side creates it there. The side takes the file's encoding and line breaks.
  void CompareWithEmptySide(TSide present, const QString& path, const QString& missingPath);
  // Compares two files that are neither text nor documents byte by byte; the sides are emptied.
  void CompareBinaryFiles(const QString& leftPath, const QString& rightPath);
  // The outcome of the byte comparison shown; none for any other comparison.
  const std::optional<TBinaryComparison>& Binary() const { return FBinary; }
  // Forgets the unsaved changes of both sides (the user chose to discard them).
  void DiscardUnsavedChanges() override;
  // Another comparison is shown instead: the running job, the undo history, the following of the
  // files and the folder pair go; the sides stay as they are.
  void Leave() override;
  // Shows the comparison again that a recovery file kept (see recovery.h): a side that had
  // unsaved changes gets the kept text, marked unsaved; a side without reads its file again, or
  // takes the kept text where the file cannot be read (marked unsaved then, since its text is
  // only here) or is a document. A side whose text was left in its file is read from it: shown
  // as the file is now, or empty when it cannot be read, and noted when it is not as it was.
  TRestoreNotes RestoreComparison(const TRecoveredSides& sides);

  // ---- The file pair of a folder comparison that this comparison was opened from; none when it
  // was not opened from one. Every comparison forgets it.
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

  // ---- Changes of the sides: each pushes an undo step, marks the side it writes as unsaved,
  // starts a recomputation and reports itself (ChangeMade).

  // Copies the block that holds the item from one side over the other. False, changing nothing,
  // when the copy would change nothing (a block without lines on the source side), when the rows
  // do not describe the sides (a recomputation failed) or the index is outside the rows. An equal
  // row is no block: copying it is a change that writes no line. A copied line takes the line
  // break of the line it replaces, an added one the side's most common break.
  bool CopyBlock(TSide from, TSide to, int itemIndex);
  // The block that holds the item (a row that differs) has lines on the side.
  bool BlockHasLines(TSide side, int itemIndex) const;
  // Gives one side the lines of the other; false, changing nothing, when they are identical
  // already. Line breaks are kept as in a copy of every block where the rows describe the sides
  // (no recomputation is running), and line by line otherwise.
  bool CopySide(TSide from, TSide to);
  // Removes one side's lines of the difference block that holds the item; false, changing
  // nothing, for an equal row, a block without lines on that side, or rows that do not describe
  // the sides.
  bool DeleteBlock(TSide side, int itemIndex);
  // The sides change places, with their files, formats and unsaved changes; the rows are aligned
  // again in the new order. A step that can be undone, as every change.
  void SwapSides();
  // Replaces one line of a side, keeping its line break; a text with line breaks replaces it by
  // its lines (one undo step).
  void CommitLineEdit(TSide side, int lineIndex, const QString& text);
  // Adds the text's lines to the side before its line lineIndex (at its end for its line count).
  void InsertLineEdit(TSide side, int lineIndex, const QString& text);
  // Where a line typed into the row's cell of a side without a line there goes: before the side's
  // next line; -1 for a row with a line on that side or rows that do not describe the sides.
  int InsertionLineOfItem(TSide side, int itemIndex);
  // Takes the newest change back; false when there is none. It can be made again (Redo) until
  // another change is made.
  bool Undo();
  // Makes the change undone last again; false when there is none.
  bool Redo();
  // Recomputes the rows with the current options (after the options changed).
  void RecomputeDiffAsync();

  // ---- Saving
  // The encoder a side is written with: UTF-8 read without a byte-order mark is written without one.
  const TEncoding& SaveEncoder(TSide side) const { return FSides[side].SaveEncoder(); }
  // Every character of the side can be written in its encoding.
  bool CanSaveInOwnEncoding(TSide side) const { return FSides[side].CanSaveInOwnEncoding(); }
  // From now on the side is written as UTF-8 without a byte-order mark.
  void SwitchToUtf8(TSide side);
  // Writes the side to the file in its encoding and line breaks, and clears its unsaved flag. A
  // text side saved to another file now stands for that file: it is followed on disk and saved
  // to; so is a document's text, which from then on is that file's text.
  void SaveSide(TSide side, const QString& path);

  // ---- The rows' currency
  bool RecomputationInProgress() const { return FRecompute.InProgress(); }
  // The rows describe the sides: no recomputation is running, and the last one did not fail.
  bool RowsCurrent() const { return !FRecompute.InProgress() && !FRowsOutdated; }
  // Runs a command that reads the rows once they describe the sides: at once when no
  // recomputation is running, otherwise when its rows arrive (or it fails), after the views have
  // shown them; commands waiting run in the order they were given, each after the rows of the
  // change before it. Reports of changed files wait meanwhile. A new comparison drops them.
  void WhenRowsCurrent(std::function<void()> command);
  // The line of a side that item row shows; -1 when the item has none or the rows are stale.
  int LineOfItem(TSide side, int itemIndex);

  // ---- Hooks for tests: how the rows are computed (instead of the engine) and how a job is
  // started.
  using TJobStarter = TRecomputation::TJobStarter;
  void SetComputeDiff(TComputeDiffFunction compute) { FRecompute.SetComputeDiff(std::move(compute)); }
  void SetJobStarter(TJobStarter starter) { FRecompute.SetJobStarter(std::move(starter)); }

  // Aligns the two sides with the current options into the rows, synchronously.
  void ComputeRows();

  // ---- Large pairs
  // Files that together hold at least this many bytes are read and aligned in the background.
  static constexpr qint64 DefaultBackgroundOpeningBytes = qint64(128) << 20;
  void SetBackgroundOpeningBytes(qint64 bytes) { FBackgroundOpeningBytes = bytes; }
  // A pair of files is being read and aligned: the sides and rows are empty until OpeningEnded.
  bool OpeningInProgress() const { return FOpening.InProgress(); }
  // How far the opening is, from 0 to 100.
  int OpeningPercent() const { return FOpening.Percent(); }
  // Stops the opening under way; the sides and rows stay empty and OpeningEnded does not come.
  void CancelOpening();

signals:
  // (RowsChanged: a comparison, or the newest recomputation arrived.)
  // The newest recomputation has been applied.
  void RecomputationFinished();
  // The newest recomputation failed; the rows stay as they were.
  void RecomputationFailed(const QString& reason);
  // A followed file changed on disk. The side of a removed file is marked unsaved: its text is
  // now only here.
  void FileChangedOnDisk(TSide side, TDiskChange change);
  // A side's text, file or unsaved flag changed: what a recovery file holds is out of date.
  void SidesChanged();
  // Rows are about to be patched in place (LastRowsChange tells which): a view that shares the
  // row list lets go of it until RowsChanged, so that the patch does not copy it.
  void RowsAboutToChange();
  // A command changed the sides (sent before its recomputation's rows arrive).
  void ChangeMade(const TChangeReport& change);
  // The pair read in the background is shown (no error), or could not be: the error it raised.
  void OpeningEnded(const std::exception_ptr& error);

private:
  void SetSideUnsaved(TSide side, bool unsaved);
  void MarkSaved(TSide side);
  void MarkNotOnDisk(TSide side);
  bool FileHoldsItsBytes(TSide side);
  void LoadTextSides(const QString& leftPath, const QString& rightPath);
  void StartComparison();
  TRestoreNote RestoreSide(TSide side, const TRecoveredSide& kept);
  TRestoreNote RestoreSideFromItsFile(TSide side, const TFileStamp& kept);
  void SetRows(TDiffItems items);
  void PatchRows(const TRowPatch& patch);
  void FindMoves();
  // A side about to change: its text and version before.
  struct TPendingChange {
    TSide Side;
    TLineStore Before;
    quint64 Version;
  };
  TPendingChange BeginChange(TSide changed);
  void EndChange(TChangeReport change, const TPendingChange& pending);
  void ReportChange(const TChangeReport& change);
  TChangeReport ApplyStep(TUndoStep& step, TChangeReport::TKind kind);
  void ExchangeSides();
  TSideTexts Texts() const;
  void SupersedeRecomputation();
  void RowsArrived(const TAlignedRows& rows);
  void RecomputationFailedWith(const QString& reason);
  void RunWaitingCommands();
  void StopFollowing();
  void CheckFileBytes();
  void Opened(TOpenedPair& pair);
  void OpeningFailed(const std::exception_ptr& error);

  TSideStates FSides;
  TDiffItems FDiffItems;
  TMovedBlocks FMoved;
  TDiffOptions FOptions;
  TUndoHistory FUndo;
  // The newest version number given to a side's text.
  quint64 FLastVersion = 0;
  std::optional<TFolderPair> FOpenedPair;
  std::optional<TBinaryComparison> FBinary;
  // The two files of the text comparison hold other bytes; asked only of texts that are the same
  // in lines and formats.
  bool FFileBytesDiffer = false;
  TFileFollower* FFollower = nullptr;  // a child; none until FollowFilesOnDisk
  // Set exactly when either side's flag is.
  bool FUnsavedChanges = false;

  TRecomputation FRecompute;
  TOpening FOpening;
  qint64 FBackgroundOpeningBytes = DefaultBackgroundOpeningBytes;
  // The rows no longer describe the sides: the newest recomputation failed.
  bool FRowsOutdated = false;
  // Commands waiting for the rows of the running recomputation, in order.
  QList<std::function<void()>> FWaiting;
  TRowsChange FRowsChange;
  TRowCounts FCounts;  // of FDiffItems
  // The alignment of the sides the rows are for, which the next recomputation starts from; none
  // while a recomputation has it.
  std::unique_ptr<TAlignedSides> FKept;
};

// Reports of changed files wait while it lives: no side is reloaded in the middle of a command.
class TDiskReportHold {
public:
  explicit TDiskReportHold(TTextComparison& comparison) : FComparison(comparison) { FComparison.HoldDiskReports(); }
  ~TDiskReportHold() { FComparison.ReleaseDiskReports(); }
  TDiskReportHold(const TDiskReportHold&) = delete;
  TDiskReportHold& operator=(const TDiskReportHold&) = delete;

private:
  TTextComparison& FComparison;
};
