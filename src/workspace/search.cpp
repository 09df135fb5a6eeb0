#include "workspace/search.h"

#include <QStringMatcher>

namespace {

bool LineHolds(const QStringMatcher& matcher, const QStringList& lines, int index) {
  return index >= 0 && index < lines.size() && matcher.indexIn(QStringView(lines[index])) >= 0;
}

}  // namespace

TFindMatch FindInRows(const TDiffItems& items, const QStringList& left, const QStringList& right,
                      const TFindQuery& query, int fromItem, TFindDirection direction) {
  const qsizetype count = items.size();
  if (query.Text.isEmpty() || count == 0) return {};
  // One matcher for all lines: its skip table is built once per search.
  const QStringMatcher matcher(query.Text, query.Case);
  const bool forward = direction == fdForward;
  // A start outside the items lies before the first one in the direction of the search.
  qsizetype start = fromItem;
  if (start < 0 || start >= count) start = forward ? -1 : count;
  for (qsizetype k = 1; k <= count; ++k) {
    const qsizetype position = forward ? start + k : start - k;
    const bool wrapped = position < 0 || position >= count;
    const qsizetype item = wrapped ? position + (forward ? -count : count) : position;
    const TDiffItem& row = items[item];
    const bool inLeft = LineHolds(matcher, left, row.LeftIndex);
    if (inLeft || LineHolds(matcher, right, row.RightIndex)) return {int(item), inLeft ? sdLeft : sdRight, wrapped};
  }
  return {};
}
