#include "workspace/search.h"

#include <QStringMatcher>

#include <vector>

namespace {

// Tells whether a line holds the text. A line is scanned for the units the text can start with,
// looked up in a table of all 65,536 UTF-16 units that is filled once per search, and only there
// is the rest compared: one table look-up per character, whatever the text and the case rule,
// where a skip-table matcher slows down to many times that on a text of one or two letters.
// Ignoring case, a unit counts as its case-folded form. A text with characters beyond the basic
// plane, whose case folds only as a pair of units, goes to QStringMatcher instead.
class TLineMatcher {
public:
  TLineMatcher(const QString& text, Qt::CaseSensitivity cs)
      : FIgnoreCase(cs == Qt::CaseInsensitive), FText(FIgnoreCase ? text.toCaseFolded() : text) {
    if (HasSurrogates(text)) {
      FFallback.emplace(text, cs);
      return;
    }
    FStarts.assign(0x10000, 0);
    const char16_t first = FText.front().unicode();
    if (!FIgnoreCase) FStarts[first] = 1;
    else
      for (char32_t unit = 0; unit < 0x10000; ++unit)
        if (Folded(char16_t(unit)) == first) FStarts[unit] = 1;
  }

  // Where the line first holds the text; -1 when it does not.
  qsizetype IndexIn(QStringView line) const {
    if (FFallback) return FFallback->indexIn(line);
    const auto* units = line.utf16();
    const auto* text = FText.utf16();
    const qsizetype length = FText.size();
    for (qsizetype i = 0, last = line.size() - length; i <= last; ++i) {
      if (!FStarts[units[i]]) continue;
      qsizetype k = 1;
      while (k < length && Unit(units[i + k]) == text[k]) ++k;
      if (k == length) return i;
    }
    return -1;
  }

private:
  static bool HasSurrogates(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
  }
  static char16_t Folded(char16_t unit) { return char16_t(QChar::toCaseFolded(char32_t(unit))); }
  char16_t Unit(char16_t unit) const { return FIgnoreCase ? Folded(unit) : unit; }

  bool FIgnoreCase;
  QString FText;
  std::vector<quint8> FStarts;
  std::optional<QStringMatcher> FFallback;
};

qsizetype IndexInLine(const TLineMatcher& matcher, const TLineStore& lines, int index) {
  return index >= 0 && index < lines.size() ? matcher.IndexIn(lines.Text(index)) : -1;
}

qsizetype IndexInLine(const TLineMatcher& matcher, const QStringList& lines, int index) {
  return index >= 0 && index < lines.size() ? matcher.IndexIn(lines[index]) : -1;
}

template <class Lines>
TFindMatch FindIn(const TDiffItems& items, const Lines& left, const Lines& right, const TFindQuery& query,
                  int fromItem, TFindDirection direction) {
  const qsizetype count = items.size();
  if (query.Text.isEmpty() || count == 0) return {};
  const TLineMatcher matcher(query.Text, query.Case);
  const bool forward = direction == fdForward;
  // A start outside the items lies before the first one in the direction of the search.
  qsizetype start = fromItem;
  if (start < 0 || start >= count) start = forward ? -1 : count;
  for (qsizetype k = 1; k <= count; ++k) {
    const qsizetype position = forward ? start + k : start - k;
    const bool wrapped = position < 0 || position >= count;
    const qsizetype item = wrapped ? position + (forward ? -count : count) : position;
    const TDiffItem& row = items[item];
    const qsizetype inLeft = IndexInLine(matcher, left, row.LeftIndex);
    const qsizetype at = inLeft >= 0 ? inLeft : IndexInLine(matcher, right, row.RightIndex);
    if (at >= 0) return {int(item), inLeft >= 0 ? sdLeft : sdRight, wrapped, at, query.Text.size()};
  }
  return {};
}

}  // namespace

TFindMatch FindInRows(const TDiffItems& items, const TLineStore& left, const TLineStore& right,
                      const TFindQuery& query, int fromItem, TFindDirection direction) {
  return FindIn(items, left, right, query, fromItem, direction);
}

TFindMatch FindInRows(const TDiffItems& items, const QStringList& left, const QStringList& right,
                      const TFindQuery& query, int fromItem, TFindDirection direction) {
  return FindIn(items, left, right, query, fromItem, direction);
}
