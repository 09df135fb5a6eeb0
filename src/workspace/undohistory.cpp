#include "workspace/undohistory.h"

quint64 TUndoHistory::Push(TSideTexts texts, const TSideVersions& versions) {
  FSteps.append(TUndoStep{++FLastNumber, std::move(texts), versions});
  while (FSteps.size() > MaxUndoStates) FSteps.removeFirst();
  return FLastNumber;
}

void TUndoHistory::ReplaceSide(TSide side, const TSideTexts& texts, quint64 version) {
  for (TUndoStep& step : FSteps) {
    step.Texts[side] = texts[side];
    step.Versions[side] = version;
  }
  FSteps.removeIf([&texts](const TUndoStep& step) { return step.Texts == texts; });
}

void TUndoHistory::SwapSides() {
  for (TUndoStep& step : FSteps) {
    std::swap(step.Texts[sdLeft], step.Texts[sdRight]);
    std::swap(step.Versions[sdLeft], step.Versions[sdRight]);
  }
}
