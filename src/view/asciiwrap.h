#pragma once
// The wrap of a cell's text (view/celltext.h) retraced by arithmetic, for plain ASCII in a
// fixed-pitch font, where every character is as wide as the next: words end at blanks and at the
// layout's own break opportunities; a word that does not fit after something else starts the
// next line; blanks never push a word down but hang at the end of the line, and a run of blanks
// wider than the box ends the line by itself; a word wider than the box is broken where the width
// ends. Whether a line still fits depends on its width and on the overhang of its last glyph:
// where that is too close to the box's edge to tell, a few characters are laid out once and the
// answer is kept for every later line that ends the same way. So a line of many megabytes is
// wrapped in one pass over its characters.

#include "view/celltext.h"

#include <QFont>
#include <QHash>
#include <QStringView>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// Printable ASCII and the tab, which takes the room of a blank.
bool IsPlainAsciiLine(QStringView text);

class TAsciiWrap {
public:
  explicit TAsciiWrap(const QFont& font);

  // The font is fixed-pitch for printable ASCII: the retrace applies to plain ASCII texts.
  bool Applies() const { return FAdvance > 0; }
  // The text fits on one line of the box; for plain ASCII only.
  bool FitsOnOneLine(QStringView text, int boxWidth) const;
  // The lines of a plain ASCII text laid out `boxWidth` pixels wide; with `starts`, where each
  // line starts is added to it (0 first). nullopt when a run of blanks is about as wide as the
  // box, or fills the first line before its first word: the caller lays the text out then.
  std::optional<int> CountLines(QStringView text, int boxWidth, std::vector<qsizetype>* starts = nullptr);
  // So many lines of plain ASCII stacked as the layout stacks them; with `tops`, the top of each.
  TCellTextLines Lines(int count, std::vector<int>* tops = nullptr) const;

  // A run of characters between blanks, text[From, End), in text[First, Last).
  struct TRunWindow {
    qsizetype First = 0;
    qsizetype Last = 0;
    qsizetype From = 0;
    qsizetype End = 0;
  };

private:
  bool Fits(QStringView text, qsizetype lineStart, qsizetype count, int boxWidth);
  bool SettledFits(QStringView text, qsizetype lineStart, qsizetype count, int boxWidth);
  qsizetype WordEnd(QStringView text, qsizetype pos);
  static qsizetype LastWordStart(QStringView text, qsizetype from, qsizetype to);
  const std::vector<qsizetype>& BreaksOfRun(QStringView text, const TRunWindow& run);
  std::optional<qsizetype> PlaceOnEmptyLine(qsizetype lineStart, qsizetype blanks, qsizetype word, int boxWidth,
                                            const std::function<void(qsizetype)>& newLine) const;

  QFont FFont;
  // The width of every printable ASCII character; 0 when they differ.
  qreal FAdvance = 0;
  // How far a line's last glyph may reach past its advance, plus a pixel to spare.
  qreal FEdgeSlack = 0;
  // A line's height and the room above it.
  qreal FLineHeight = 0;
  qreal FLeading = 0;
  // The decisions near the box's edge that the layout settled.
  QHash<quint64, bool> FSettled;
  // Where the layout may break inside the runs between blanks met so far, by their context.
  struct TKeptRun {
    QString Shown;
    qsizetype From = 0;
    qsizetype End = 0;
    std::vector<qsizetype> Breaks;
  };
  std::unordered_map<quint64, TKeptRun> FKeptRuns;
  std::vector<qsizetype> FLongRunBreaks;
  const std::vector<qsizetype> FNoBreaks;
  // The run of characters between blanks that the retrace is in, and its break opportunities.
  qsizetype FRunStart = 0;
  qsizetype FRunEnd = 0;
  const std::vector<qsizetype>* FRunBreaks = &FNoBreaks;
  size_t FNextBreak = 0;
};
