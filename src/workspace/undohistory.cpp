#include "workspace/undohistory.h"

quint64 TUndoHistory::Push(TSideTexts texts) {
  FSteps.append(TUndoStep{++FLastNumber, std::move(texts)});
  while (FSteps.size() > MaxUndoStates) FSteps.removeFirst();
  return FLastNumber;
}

void TUndoHistory::ReplaceSide(TSide side, const TSideTexts& texts) {
  for (TUndoStep& step : FSteps) step.Texts[side] = texts[side];
  FSteps.removeIf([&texts](const TUndoStep& step) { return step.Texts == texts; });
}
