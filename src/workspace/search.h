#pragma once
// Finding a text in a comparison: row by row, in both sides' lines, from a starting row onwards
// or backwards, wrapping around at the end. Qt Core only.

#include "diff/diffengine.h"
#include "text/linestore.h"
#include "workspace/side.h"

#include <QString>
#include <QStringList>

enum TFindDirection { fdForward, fdBackward };

struct TFindQuery {
  QString Text;
  Qt::CaseSensitivity Case = Qt::CaseInsensitive;
};

struct TFindMatch {
  int Item = -1;          // the item whose line holds the text; -1 when no line does
  TSide Side = sdLeft;    // the side that holds it (the left one when both do)
  bool Wrapped = false;   // the search went past the end (or the start) to find it
  qsizetype Start = -1;   // where the text first stands in that side's line
  qsizetype Length = 0;
};

// Looks for the text in the lines of the items after `fromItem` (before it, backwards), then
// around the end back to `fromItem` itself. Item i shows left[LeftIndex] and right[RightIndex];
// an index outside its list shows nothing. An empty text matches nothing. `fromItem` may lie
// outside the items: -1 starts before the first one.
TFindMatch FindInRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right,
                      const TFindQuery& query, int fromItem, TFindDirection direction);
TFindMatch FindInRows(const TDiffItems& items, const QStringList& left, const QStringList& right,
                      const TFindQuery& query, int fromItem, TFindDirection direction);
