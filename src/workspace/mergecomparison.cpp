/*
 * Runs a three-way merge comparison: Open reads and merges the inputs on a pool thread, then
 * builds the TMergeDocument on the owner's thread through a TRecomputeChannel. FChannel is set
 * only while an Open is pending, and a result is dropped unless its channel is still the current
 * one. Once open, each edit of the document marks the merge unsaved; Save writes the output and
 * then forgets or keeps the resolutions under the merge key, and ResumeKeptResolutions offers the
 * kept ones back once.
 */
#include "workspace/mergecomparison.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filewriter.h"
#include "workspace/keptmerges.h"
#include "workspace/recompute.h"

#include <QThreadPool>

TMergeComparison::TMergeComparison(QObject* parent) : TComparison(parent) {}

// A merge still being read never reaches a destroyed comparison.
TMergeComparison::~TMergeComparison() {
  if (FChannel) FChannel->Close();
}

bool TMergeComparison::Opening() const { return FChannel != nullptr; }

void TMergeComparison::Open(const QString& local, const QString& base, const QString& remote, const QString& output,
                            const TDiffOptions& options) {
  // Closing and replacing the channel makes the result of an earlier Open stale; the state of the
  // last merge is cleared before the new one starts.
  if (FChannel) FChannel->Close();
  FDocument.reset();
  FPaths = {local, base, remote};
  FOutput = output;
  FMarkers = {csMerge, {local, base, remote}};
  FUnsaved = FSavedWithoutConflicts = false;
  FKey.clear();
  FKept.reset();
  // Paths and options are captured by value, so the worker does not read members that a later Open
  // changes.
  FChannel = std::make_shared<TRecomputeChannel>(this);
  QThreadPool::globalInstance()->start([paths = FPaths, options, channel = FChannel, owner = this] {
    // The slow part, reading and merging, runs here; the document over its result is made on the
    // window's thread, which owns it.
    struct TMerged {
      TMergeTexts Texts;
      TMergeChunks Chunks;
      QString Key;
      std::optional<TResolutions> Kept;
    };
    auto merged = std::make_shared<TMerged>();
    QString failure;
    try {
      merged->Texts = LoadMergeTexts(paths[msLocal], paths[msBase], paths[msRemote]);
      merged->Chunks = MergeChunks(merged->Texts, options);
      // An earlier session of this very merge may have kept its resolutions.
      RemoveOldResolutions();
      merged->Key = MergeKey(merged->Texts, options);
      merged->Kept = KeptResolutions(merged->Key);
    } catch (const EVarnoqueError& error) {
      failure = error.Message();
    } catch (const std::bad_alloc&) {
      failure = Translate(QStringLiteral("Out of memory."));
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    }
    channel->Post([owner, channel, merged, failure] {
      if (owner->FChannel != channel) return;  // the merge of an earlier Open
      // Cleared first, so Opening is false before the signals below are emitted.
      owner->FChannel.reset();
      if (!failure.isEmpty()) {
        emit owner->OpenFailed(failure);
        return;
      }
      owner->FDocument = std::make_unique<TMergeDocument>(std::move(merged->Texts), std::move(merged->Chunks));
      owner->FKey = merged->Key;
      owner->FKept = std::move(merged->Kept);
      // Only the first change after a save or discard emits UnsavedChangesChanged; every change
      // emits Changed.
      connect(owner->FDocument.get(), &TMergeDocument::ChunkChanged, owner, [owner] {
        const bool was = owner->FUnsaved;
        owner->FUnsaved = true;
        if (!was) emit owner->UnsavedChangesChanged();
        emit owner->Changed();
      });
      emit owner->RowsChanged();
      emit owner->Opened();
    });
  });
}

bool TMergeComparison::HasDifferences() const {
  // NextChange(-1) gives the first change, or a negative value when there is none.
  return FDocument && FDocument->NextChange(-1) >= 0;
}

QString TMergeComparison::StatusText() const {
  if (!FDocument) return Opening() ? Translate(QStringLiteral("Merging...")) : QString();
  qsizetype changes = 0;
  // Counts the changes by walking NextChange from -1 until it returns a negative index.
  for (qsizetype chunk = FDocument->NextChange(-1); chunk >= 0; chunk = FDocument->NextChange(chunk)) ++changes;
  const QString counts = FormatText(Translate(QStringLiteral("Changes: %d, conflicts left: %d.")),
                                    {qint64(changes), qint64(FDocument->ConflictsLeft())});
  const QString encodingConflict = FDocument->EncodingConflictText();
  return encodingConflict.isEmpty() ? counts : counts + QLatin1Char(' ') + encodingConflict;
}

void TMergeComparison::DiscardUnsavedChanges() {
  if (!FUnsaved) return;
  // Resolutions are kept before the unsaved state is dropped, so a discard still leaves them for
  // the next session.
  KeepResolutions();
  FUnsaved = false;
  emit UnsavedChangesChanged();
}

void TMergeComparison::Save() {
  if (!FDocument) return;
  WriteFileKeepingProperties(FOutput, [this](const TWriteSink& write) { FDocument->WriteMerged(FMarkers, write); });
  // With no conflicts left the merge is finished and its kept file goes; otherwise the current
  // resolutions replace it.
  FSavedWithoutConflicts = FDocument->ConflictsLeft() == 0;
  if (FSavedWithoutConflicts) ForgetResolutions(FKey);
  else KeepResolutions();
  if (FUnsaved) {
    FUnsaved = false;
    emit UnsavedChangesChanged();
  }
}

// Resolutions that cannot be kept leave the merge as it is: the output file still holds them.
void TMergeComparison::KeepResolutions() {
  // Needs both a document and a key, and neither exists until an Open has completed.
  if (FDocument && !FKey.isEmpty()) ::KeepResolutions(FKey, FDocument->Resolutions());
}

bool TMergeComparison::ResumeKeptResolutions() {
  if (!FKept || !FDocument) return false;
  // FKept is cleared first, so a kept set is offered only once.
  const TResolutions kept = *std::exchange(FKept, std::nullopt);
  if (FDocument->Resume(kept)) return true;
  // Resolutions the document cannot resume are removed from disk, so they are not offered again.
  ForgetResolutions(FKey);
  return false;
}

bool TMergeComparison::RestoreResolutions(const TResolutions& resolutions) {
  return FDocument && FDocument->Resume(resolutions);
}
