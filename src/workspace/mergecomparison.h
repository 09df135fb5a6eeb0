#pragma once
// A three-way merge as a comparison of the window: the three files (LOCAL, BASE, REMOTE), the
// merge document that resolves them, and the output file that Save writes. The files are read and
// merged on a worker, so the window shows at once; Opened or OpenFailed follows. A merge saved
// with conflicts left, or whose unsaved resolutions are discarded, keeps its resolutions
// (keptmerges.h); the next session of the same merge can resume them.

#include "merge/mergedocument.h"
#include "workspace/comparison.h"

#include <memory>
#include <optional>

class TRecomputeChannel;

class TMergeComparison : public TComparison {
  Q_OBJECT

public:
  explicit TMergeComparison(QObject* parent = nullptr);
  ~TMergeComparison() override;

  // Reads and merges LOCAL, BASE and REMOTE on a worker; the output is the file Save writes (none:
  // the window asks for one). Conflicts are labelled with the paths as given, as git labels them.
  void Open(const QString& local, const QString& base, const QString& remote, const QString& output,
            const TDiffOptions& options = {});
  bool IsOpen() const { return FDocument != nullptr; }
  bool Opening() const;
  // The merge; only while IsOpen().
  TMergeDocument& Document() const { return *FDocument; }

  const QString& OutputPath() const { return FOutput; }
  void SetOutputPath(const QString& path) { FOutput = path; }

  TComparisonKind Kind() const override { return ckMerge; }
  // LOCAL, BASE and REMOTE.
  QStringList Paths() const override { return FPaths; }
  // A change on either side.
  bool HasDifferences() const override;
  QString StatusText() const override;
  bool UnsavedChanges() const override { return FUnsaved; }
  // The resolutions not saved are kept for the next session of this merge.
  void DiscardUnsavedChanges() override;

  // How many chunks' resolutions an earlier session of this merge kept, while they wait to be
  // resumed or declined; 0 when there are none.
  qsizetype KeptResolutionCount() const { return FKept ? qsizetype(FKept->size()) : 0; }
  // Takes the kept resolutions, each an undoable step; false when they no longer fit the merge
  // (they are then forgotten).
  bool ResumeKeptResolutions();
  // Goes on without them; they stay kept until this merge keeps others or is saved finished.
  void DeclineKeptResolutions() { FKept.reset(); }
  // Keeps the resolutions as they stand for the next session of this merge.
  void KeepResolutions();

  // Writes the merged result to the output file, the unresolved conflicts between git's markers;
  // the file is replaced only once the whole result is written. With conflicts left the
  // resolutions are kept; a finished merge forgets those kept. Raises EVarnoqueError.
  void Save();
  // The output file holds the merge as the last Save wrote it, without a conflict: what tells git
  // that the file is resolved.
  bool SavedWithoutConflicts() const { return FSavedWithoutConflicts; }

  // Gives the chunks the resolutions a recovery file kept; they are unsaved. False, changing
  // nothing, when they do not fit this merge.
  bool RestoreResolutions(const TResolutions& resolutions);

signals:
  void Opened();
  void OpenFailed(const QString& message);
  // A chunk was chosen, edited, undone or redone.
  void Changed();

private:
  void TakeDocument(std::unique_ptr<TMergeDocument> document);

  QStringList FPaths;
  QString FOutput;
  TConflictMarkers FMarkers;
  std::unique_ptr<TMergeDocument> FDocument;
  std::shared_ptr<TRecomputeChannel> FChannel;
  QString FKey;  // of the three texts and the options: where the resolutions are kept
  std::optional<TResolutions> FKept;
  bool FUnsaved = false;
  bool FSavedWithoutConflicts = false;
};
