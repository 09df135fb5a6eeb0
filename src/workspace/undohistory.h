#pragma once
// The changes that can be undone, and those undone that can be made again, without a limit. A
// step keeps only what its change touched: for each side it changed, the lines that went and
// where (shared with the other steps and the sides through the line store), so that the history
// grows with the changes, not with the files. Taking a step back applies it and turns it into the
// step that goes forward again.
// Each step has a number, so that a view can keep its own position (the selected row, the top
// row) for the step and go back there when the step is undone: the model keeps no view state.

#include "text/linestore.h"
#include "workspace/side.h"

#include <QList>

#include <array>
#include <optional>

using TSideTexts = std::array<TLineStore, SideCount>;
using TSideVersions = std::array<quint64, SideCount>;

// One side's way from the text it has to another: the Count lines from Start go, the Lines come
// in their place as they are (with their breaks), and the side's text has the Version then.
struct TTextChange {
  qsizetype Start = 0;
  qsizetype Count = 0;
  TLineStore Lines;
  quint64 Version = 0;
};

// The change from `before` (numbered `version`) to `after`, taken back: what `after` needs to be
// `before` again.
TTextChange ChangeBack(const TLineStore& before, quint64 version, const TLineStore& after);
// Applies the change to the text and its version; the change that goes back to them.
TTextChange ApplyChange(const TTextChange& change, TLineStore& text, quint64& version);

struct TUndoStep {
  quint64 Number = 0;
  bool Swap = false;  // the sides changed places; no side's text changed
  std::array<std::optional<TTextChange>, SideCount> Sides;  // none: the side stays as it is
  bool IsEmpty() const { return !Swap && !Sides[sdLeft] && !Sides[sdRight]; }
};

class TUndoHistory {
public:
  // A change of one side was made: the step that takes it back. The steps that could be made
  // again go. The new step's number.
  quint64 Record(TSide side, const TLineStore& before, quint64 version, const TLineStore& after);
  // The sides changed places.
  quint64 RecordSwap();

  bool CanUndo() const { return !FUndo.isEmpty(); }
  bool CanRedo() const { return !FRedo.isEmpty(); }
  int Count() const { return int(FUndo.size()); }
  int RedoCount() const { return int(FRedo.size()); }
  // The newest step to undo (or to make again), taken off; once applied, its turned-round step
  // goes to the other list with PushRedo (or PushUndo).
  TUndoStep TakeUndo() { return FUndo.takeLast(); }
  TUndoStep TakeRedo() { return FRedo.takeLast(); }
  void PushRedo(TUndoStep step) { FRedo.append(std::move(step)); }
  void PushUndo(TUndoStep step) { FUndo.append(std::move(step)); }
  void Clear();

  // The side's text was replaced (its file was read again): no step takes it anywhere any more,
  // and a step that then changes nothing goes.
  void ForgetSide(TSide side);
  // The line stores of every step, for counting the memory they hold.
  QList<const TLineStore*> Stores() const;

private:
  quint64 Push(TUndoStep step);

  QList<TUndoStep> FUndo;  // newest last
  QList<TUndoStep> FRedo;  // the next to make again last
  quint64 FLastNumber = 0;
};
