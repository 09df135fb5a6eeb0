#pragma once
// The sides of a comparison, and the line a row shows on each. Per-side code is written once,
// over a side index: for (TSide side : AllSides()).

#include "diff/diffrecords.h"

#include <array>

enum TSide { sdLeft = 0, sdRight = 1 };

constexpr int SideCount = 2;

constexpr std::array<TSide, SideCount> AllSides() { return {sdLeft, sdRight}; }

// The other side of a two-sided comparison: for the window's commands, which copy to the left or
// to the right.
constexpr TSide OtherSide(TSide side) { return TSide(SideCount - 1 - side); }

// The line the row shows on the side; -1 where it has none.
inline qint32 LineOf(const TDiffItem& item, TSide side) {
  constexpr qint32 TDiffItem::*kIndex[SideCount] = {&TDiffItem::LeftIndex, &TDiffItem::RightIndex};
  return item.*kIndex[side];
}
