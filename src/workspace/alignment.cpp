/*
 * Turns two line stores into diff rows through the engine, either by aligning everything or by
 * re-aligning only the part near a change of one side. TStoreSource hands the stores to the engine
 * as its line source, and its reader reports progress as lines are read. AlignSides compares the
 * kept sides with the new ones through ChangesFrom. With no change, the rows stay as they are. A
 * change on one side is realigned and returned as a row patch. Everything else (nothing kept,
 * other options, both sides changed) goes through AlignAll. On any exception the kept alignment is
 * dropped before rethrowing, so the next call aligns from scratch.
 */
#include "workspace/alignment.h"

namespace {

// Lines read between two reports of progress.
constexpr qsizetype kProgressLines = 1 << 16;

// Two stores as the engine reads them.
class TStoreSource : public TLineSource {
public:
  // FSides is a reference, so the source is meant to live only inside the call that builds it,
  // while the caller's sides are still alive.
  explicit TStoreSource(const TSideStores& sides, TAlignProgress progress = {})
      : FSides(sides), FProgress(std::move(progress)) {}

  qsizetype Count(int side) const override { return FSides[side].size(); }
  std::unique_ptr<TReader> Reader(int side) const override {
    return std::make_unique<TStoreReader>(FSides[side], FProgress);
  }
  // make_shared copies both stores, so the owner returned still holds those lines after the
  // caller's sides are replaced.
  std::shared_ptr<const void> Owner() const override { return std::make_shared<const TSideStores>(FSides); }
  std::shared_ptr<const void> OwnerOf(int side, qsizetype line) const override { return FSides[side].OwnerOf(line); }

private:
  class TStoreReader : public TReader {
  public:
    TStoreReader(const TLineStore& store, const TAlignProgress& progress) : FReader(store), FProgress(progress) {}
    QByteArrayView Line(qsizetype index) override {
      // Counts reads and, at the 65,536th, passes 65536 to the callback and restarts at zero; a
      // final count below that is never passed on.
      if (FProgress && ++FRead == kProgressLines) FProgress(std::exchange(FRead, 0));
      return FReader.Line(index);
    }

  private:
    TLineStore::TReader FReader;
    // This refers to the source's member, so a reader must not outlive the TStoreSource that made
    // it.
    const TAlignProgress& FProgress;
    qsizetype FRead = 0;
  };

  const TSideStores& FSides;
  const TAlignProgress FProgress;
};

TDiffItems RowsOf(const std::vector<TMatch>& matches, const TSideStores& sides, const TDiffOptions& options) {
  TDiffItems rows;
  // Reserving RowCount up front lets every append in ForEachRow go into storage that is already
  // there.
  rows.reserve(RowCount(matches, qint32(sides[sdLeft].size()), qint32(sides[sdRight].size())));
  ForEachRow(matches, sides[sdLeft], sides[sdRight], options, [&rows](const TDiffItem& row) { rows.append(row); });
  return rows;
}

// The change from the kept sides to these: lines at both ends of each side that are the very same.
// None when neither side changed; both sides may have.
struct TFoundChanges {
  std::array<TSideEdit, SideCount> Changes;
  std::array<bool, SideCount> Changed{};
};

TFoundChanges ChangesFrom(const TSideStores& was, const TSideStores& now) {
  TFoundChanges found;
  for (TSide side : AllSides()) {
    // The lines between the shared ends are what changed. With was 10 lines, now 12, prefix 4 and
    // suffix 5, this gives First 4, Removed 10-4-5 = 1 and Added 12-4-5 = 3.
    const auto [prefix, suffix] = now[side].SharedEnds(was[side]);
    TSideEdit& change = found.Changes[side];
    change.Side = side;
    change.First = std::int32_t(prefix);
    change.Removed = std::int32_t(was[side].size() - prefix - suffix);
    change.Added = std::int32_t(now[side].size() - prefix - suffix);
    found.Changed[side] = change.Removed > 0 || change.Added > 0;
  }
  return found;
}

TAlignedRows AlignAll(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides>& kept,
                      const TAlignProgress& progress = {}) {
  // kept is replaced before aligning, so a failure inside leaves a new, half-built alignment that
  // the public callers then reset.
  kept = std::make_unique<TAlignedSides>();
  kept->Sides = sides;
  kept->Alignment.AlignAll(TStoreSource(sides, progress), options);
  return {false, RowsOf(kept->Alignment.Matches(), sides, options), {}};
}

}  // namespace

TAlignedRows AlignSides(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides>& kept,
                        const TDiffItems& rows) {
  try {
    // Nothing kept, or a kept alignment made under other options, cannot be patched.
    if (!kept || !kept->Alignment.IsFor(options)) return AlignAll(sides, options, kept);
    const TFoundChanges found = ChangesFrom(kept->Sides, sides);
    if (!found.Changed[sdLeft] && !found.Changed[sdRight]) {
      // Nothing to realign. kept takes the new stores so the next change is measured from them,
      // and the result is a patch built from the current row count instead of a list of rows.
      kept->Sides = sides;
      return {true, {}, {rows.size(), rows.size(), {}, 0, 0}};
    }
    // A change of both sides at once (several changes met in one recomputation) is aligned whole.
    if (found.Changed[sdLeft] && found.Changed[sdRight]) return AlignAll(sides, options, kept);
    // Exactly one side changed at this point.
    const TSideEdit& change = found.Changes[found.Changed[sdLeft] ? sdLeft : sdRight];
    TMatchPatch patch = kept->Alignment.Realign(TStoreSource(sides), change);
    // The row patch reads the matches as they were before Apply, so it must be built before Apply
    // replaces them.
    TAlignedRows aligned{true, {}, RowPatchOf(rows, kept->Alignment.Matches(), patch, sides[sdLeft], sides[sdRight], options)};
    kept->Alignment.Apply(std::move(patch));
    kept->Sides = sides;
    return aligned;
  } catch (...) {
    // A half-updated alignment must not be patched again, so it is dropped.
    kept.reset();
    throw;
  }
}

TDiffItems AlignAllSides(const TSideStores& sides, const TDiffOptions& options, std::unique_ptr<TAlignedSides>& kept,
                         const TAlignProgress& progress) {
  try {
    return AlignAll(sides, options, kept, progress).Rows;
  } catch (...) {
    kept.reset();
    throw;
  }
}

TDiffItems AlignSides(const TLineStore& left, const TLineStore& right, const TDiffOptions& options) {
  std::unique_ptr<TAlignedSides> kept;
  // The alignment kept here is a local that is thrown away, so nothing is kept for later patches.
  return AlignAll({left, right}, options, kept).Rows;
}
