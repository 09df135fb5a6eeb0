#pragma once
// Copying a difference block, or a whole side, from one side over the other.

#include "diff/diffengine.h"
#include "text/linestore.h"
#include "workspace/side.h"

#include <QList>
#include <QStringList>

struct TLineRange {
  int Start = 0;
  int Count = 0;
};

// The lines of a side that the block first..last covers; for a block without a line on that
// side, an empty range behind the nearest line above it (or before the nearest one below it, or
// at the end of the side).
TLineRange GetBlockRange(const TDiffItems& items, TSide side, int first, int last, int sideLineCount);

// A block copy: the target side's lines of the block and the source lines that replace them (a
// block's lines on a side follow each other).
struct TBlockCopy {
  TLineRange Target;
  TLineRange Source;
};

// The copy of the block that holds the item. An equal item or a block without a line on the
// source side copies no line and replaces none.
TBlockCopy PlanBlockCopy(const TDiffItems& items, int index, TSide from, TSide to, qsizetype targetLineCount);
// The copy would change the target's lines.
bool ChangesLines(const TBlockCopy& copy, const TLineStore& source, const TLineStore& target);
// Replaces the target's lines of the block with the source's, which are shared, not copied.
void ApplyBlockCopy(const TBlockCopy& copy, const TLineStore& source, TLineStore& target);

// Replaces the target side's lines of the block that holds the item with the block's source lines.
// Nothing changes for an equal item or a block without a line on the source side.
void CopyBlock(const TDiffItems& items, int index, TSide from, TSide to, const QStringList& source,
               QStringList& target);

// For a copy of the whole source side over the target: for each source line, the target line
// whose line break it takes, -1 for none. A line takes the break of the target line in its row,
// and in a block the break of the target line at the same place of the block, as a block copy
// does. Rows that do not cover both sides fall back to BreakSourcesByPlace.
QList<qsizetype> BreakSourcesOfSideCopy(const TDiffItems& items, TSide from, TSide to, qsizetype sourceCount,
                                        qsizetype targetCount);
// Line i takes the break of target line i.
QList<qsizetype> BreakSourcesByPlace(qsizetype sourceCount, qsizetype targetCount);
