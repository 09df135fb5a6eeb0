#pragma once
// A style over another (Fusion, where the program's own palettes are used) that draws the
// boundaries of check boxes and radio buttons and the focus frame in the look's boundary colour,
// so that they stand out from the window in the light and the dark look alike.

#include <QProxyStyle>

class TBoundaryStyle : public QProxyStyle {
public:
  // Takes the base style over.
  explicit TBoundaryStyle(QStyle* base);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};
