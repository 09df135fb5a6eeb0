#pragma once
// The changes that can be undone: the sides' texts as they were before each change, newest last.
// Each step has a number, so that a view can keep its own position (the selected row, the top
// row) for the step and go back there when the step is undone: the model keeps no view state.

#include "text/sidetext.h"
#include "workspace/side.h"

#include <QList>

#include <array>

// At most this many changes can be undone.
constexpr int MaxUndoStates = 3;

using TSideTexts = std::array<TSideText, SideCount>;
using TSideVersions = std::array<quint64, SideCount>;

struct TUndoStep {
  quint64 Number = 0;
  TSideTexts Texts;
  TSideVersions Versions{};  // each side's version of its text
};

class TUndoHistory {
public:
  // Keeps the sides as they are before a change; the oldest step goes beyond MaxUndoStates. The
  // new step's number.
  quint64 Push(TSideTexts texts, const TSideVersions& versions);
  bool IsEmpty() const { return FSteps.isEmpty(); }
  int Count() const { return int(FSteps.size()); }
  TUndoStep TakeNewest() { return FSteps.takeLast(); }
  void Clear() { FSteps.clear(); }
  // The side's text is now `texts[side]` in every step (its file was read again); a step that
  // then holds the sides as they are would undo nothing, and goes.
  void ReplaceSide(TSide side, const TSideTexts& texts, quint64 version);
  // The sides change places in every step.
  void SwapSides();

private:
  QList<TUndoStep> FSteps;
  quint64 FLastNumber = 0;
};
