/*
 * Turns each change of one side into the step that takes it back, keeping only the lines between
 * the unchanged ends. Push numbers every step and empties the redo list. ForgetSide walks both
 * lists from newest to oldest, switching sides at each swap.
 */
#include "workspace/undohistory.h"

TTextChange ChangeBack(const TLineStore& before, quint64 version, const TLineStore& after) {
  const auto [prefix, suffix] = after.ExactEnds(before);
  // With before of 10 lines, after of 12, 3 equal first lines and 4 equal last: Start 3, Count 5,
  // and before's 3 middle lines.
  return {prefix, after.size() - prefix - suffix, before.Slice(prefix, before.size() - prefix - suffix), version};
}

TTextChange ApplyChange(const TTextChange& change, TLineStore& text, quint64& version) {
  // Taken before Restore overwrites the lines and version it keeps.
  TTextChange back{change.Start, change.Lines.size(), text.Slice(change.Start, change.Count), version};
  text.Restore(change.Start, change.Count, change.Lines);
  version = change.Version;
  return back;
}

quint64 TUndoHistory::Push(TUndoStep step) {
  // Clear keeps FLastNumber, so a number is never given twice.
  step.Number = ++FLastNumber;
  FUndo.append(std::move(step));
  FRedo.clear();
  return FLastNumber;
}

quint64 TUndoHistory::Record(TSide side, const TLineStore& before, quint64 version, const TLineStore& after) {
  TUndoStep step;
  step.Sides[side] = ChangeBack(before, version, after);
  return Push(std::move(step));
}

quint64 TUndoHistory::RecordSwap() {
  TUndoStep step;
  step.Swap = true;
  return Push(std::move(step));
}

void TUndoHistory::Clear() {
  FUndo.clear();
  FRedo.clear();
}

// From the sides as they are, a step back at a time (and forward at a time): past a swap the side
// stood at the other place.
void TUndoHistory::ForgetSide(TSide side) {
  for (QList<TUndoStep>* steps : {&FUndo, &FRedo}) {
    TSide at = side;
    for (qsizetype i = steps->size() - 1; i >= 0; --i) {
      TUndoStep& step = (*steps)[i];
      if (step.Swap) at = OtherSide(at);
      else step.Sides[at].reset();
    }
    steps->removeIf([](const TUndoStep& step) { return step.IsEmpty(); });
  }
}

QList<const TLineStore*> TUndoHistory::Stores() const {
  QList<const TLineStore*> stores;
  for (const QList<TUndoStep>* steps : {&FUndo, &FRedo})
    for (const TUndoStep& step : *steps)
      for (const std::optional<TTextChange>& change : step.Sides)
        if (change) stores.append(&change->Lines);
  return stores;
}
