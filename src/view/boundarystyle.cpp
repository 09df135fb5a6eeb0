/*
 * Lets the base style paint check boxes, radio buttons, focus frames and push buttons, then
 * strokes a one-pixel outline in the palette's boundary colour over them: a square for check
 * indicators and focus frames, a circle for radio buttons, and a square two pixels inside a
 * focused push button.
 */
#include "view/boundarystyle.h"

#include "view/theme.h"

#include <QPainter>
#include <QStyleOption>

namespace {

void DrawBoundary(QPainter& painter, const QRectF& rect, const QPalette& palette, bool round) {
  painter.save();
  // Smoothing is only needed for the circle; an axis-aligned square on half pixels is sharp
  // without it.
  painter.setRenderHint(QPainter::Antialiasing, round);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(BoundaryColor(palette), 1));
  // Half a pixel in puts the one-pixel pen's middle on pixel centres, so the whole stroke stays
  // inside the rect.
  const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  if (round) painter.drawEllipse(inside);
  else painter.drawRect(inside);
  painter.restore();
}

}  // namespace

TBoundaryStyle::TBoundaryStyle(QStyle* base) : QProxyStyle(base) {}

void TBoundaryStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
      DrawBoundary(*painter, option->rect, option->palette, false);
      break;
    case PE_IndicatorRadioButton:
      DrawBoundary(*painter, option->rect, option->palette, true);
      break;
    case PE_FrameFocusRect:
      DrawBoundary(*painter, option->rect, option->palette, false);
      break;
    default: break;
  }
}

// A button with the focus gets a frame of the boundary colour inside its edge.
void TBoundaryStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element == CE_PushButton && (option->state & State_HasFocus))
    DrawBoundary(*painter, QRectF(option->rect).adjusted(2, 2, -2, -2), option->palette, false);
}
