#pragma once
// The overview strip beside the grid: the whole comparison scaled to the strip's height, every
// run of difference rows a mark in the colour of its kind, and a frame over the rows on screen.
// The runs are found once when the rows change; painting looks up, for each pixel row of the
// strip, the first run that reaches it, so its cost follows the strip's height, not the number
// of rows. A press (or a drag) asks for the row under the pointer.

#include "diff/diffengine.h"
#include "diff/movedblocks.h"
#include "view/griddelegate.h"

#include <QList>
#include <QWidget>

#include <algorithm>
#include <utility>

// Consecutive difference rows of one kind: items First to Last.
struct TOverviewRun {
  int First = 0;
  int Last = 0;
  TDiffKind Kind = dkDifferent;
};

QList<TOverviewRun> OverviewRuns(const TDiffItems& items);

// Where items stand in a strip of some height: item i starts at pixel row Top(i); items that
// start on the same pixel row share it, and an item taller than a pixel row reaches down to
// where the next one starts.
class TOverviewScale {
public:
  TOverviewScale(qsizetype items, int height) : FItems(std::max<qsizetype>(items, 1)), FHeight(std::max(height, 1)) {}
  int Top(qsizetype item) const { return int(item * FHeight / FItems); }
  // The pixel row below the items up to lastItem: at least one row below the last one's top.
  int Bottom(qsizetype lastItem) const { return std::max(Top(lastItem + 1), Top(lastItem) + 1); }
  // The items shown at pixel row y: from the first to the one before the second.
  std::pair<qsizetype, qsizetype> ItemsAt(int y) const;

private:
  // The first item that starts below pixel row y.
  qsizetype FirstBelow(int y) const;

  qsizetype FItems;
  int FHeight;
};

class TDiffOverview : public QWidget {
  Q_OBJECT

public:
  // The width that the strip takes beside the grid.
  static constexpr int StripWidth = 14;

  explicit TDiffOverview(QWidget* parent = nullptr);

  void SetRows(const TDiffItems& items);
  // The moved blocks of the rows set: each pair of ends is joined by a line.
  void SetMovedBlocks(const TMovedBlocks& moved);
  const std::vector<TMovedBlocks::TBlockRows>& MovedPairs() const { return FMovedPairs; }
  void SetColors(const TGridColors& colors);
  // The items on screen, from the first one on.
  void SetVisibleItems(int first, int count);

  const QList<TOverviewRun>& Runs() const { return FRuns; }
  int ItemCount() const { return FItemCount; }
  // The area that the marks are scaled to, inside the strip's border.
  QRect MarkArea() const { return rect().adjusted(1, 1, -1, -1); }
  // The colour a run of the kind is marked in.
  QColor KindColor(TDiffKind kind) const;

signals:
  // The user pressed (or dragged over) the strip at the place of this item.
  void ItemClicked(int item);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void PaintMarks(QPainter& painter, const QRect& area) const;
  void PaintMovedPairs(QPainter& painter, const QRect& area) const;
  // The part of the area that stands for the rows on screen.
  QRect VisibleFrame(const QRect& area) const;
  // The kind marked at pixel row y of the area; dkEqual where no run reaches it.
  TDiffKind KindAtPixel(const TOverviewScale& scale, int y) const;
  void AskForItemAt(int y);

  QList<TOverviewRun> FRuns;
  std::vector<TMovedBlocks::TBlockRows> FMovedPairs;
  int FItemCount = 0;
  int FFirstVisible = 0;
  int FVisibleCount = 0;
  TGridColors FColors;
};
