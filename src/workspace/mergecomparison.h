#pragma once
// A three-way merge as a comparison of the window: the three files (LOCAL, BASE, REMOTE), the
// merge document that resolves them, and the output file that Save writes. The files are read and
// merged on a worker, so the window shows at once; Opened or OpenFailed follows.

#include "merge/mergedocument.h"
#include "workspace/comparison.h"

#include <memory>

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
  void DiscardUnsavedChanges() override;

  // Writes the merged result to the output file, the unresolved conflicts between git's markers;
  // the file is replaced only once the whole result is written. Raises EVarnoqueError.
  void Save();
  // The output file holds the merge as the last Save wrote it, without a conflict: what tells git
  // that the file is resolved.
  bool SavedWithoutConflicts() const { return FSavedWithoutConflicts; }

  // Gives the chunks the resolutions a recovery file kept; they are unsaved. False, changing
  // nothing, when they do not fit this merge.
  bool RestoreResolutions(const TMergeResolutions& resolutions);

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
  bool FUnsaved = false;
  bool FSavedWithoutConflicts = false;
};
