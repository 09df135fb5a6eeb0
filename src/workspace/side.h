#pragma once
// The two sides of a comparison.

enum TSide { sdLeft = 0, sdRight = 1 };

inline TSide OtherSide(TSide side) { return side == sdLeft ? sdRight : sdLeft; }
