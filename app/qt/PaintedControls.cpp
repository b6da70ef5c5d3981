/*
 * Both widgets keep their look in fields set by SetLook, which repaints only when a value changes;
 * paintEvent draws from those fields.
 */
#include "app/qt/PaintedControls.h"

#include <QPainter>

namespace folvex {

void ShapeWidget::SetLook(const QColor& fill, const QColor& border, int borderWidth) {
  if (fill == fill_ && border == border_ && borderWidth == borderWidth_) return;
  fill_ = fill;
  border_ = border;
  borderWidth_ = borderWidth;
  update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (fill_.isValid()) painter.fillRect(rect(), fill_);
  // Each side is a strip w pixels thick inside the rectangle; for a 100x40 widget with w 2, the
  // bottom strip covers rows 38 and 39.
  if (!border_.isValid() || borderWidth_ <= 0) return;
  // The border lies inside the rectangle, as wide as asked.
  const int w = borderWidth_;
  painter.fillRect(0, 0, width(), w, border_);
  painter.fillRect(0, height() - w, width(), w, border_);
  painter.fillRect(0, 0, w, height(), border_);
  painter.fillRect(width() - w, 0, w, height(), border_);
}

void LineWidget::SetLook(const QColor& color, int width) {
  if (color == color_ && width == width_) return;
  color_ = color;
  width_ = width;
  update();
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Without a valid colour, the line is painted in the palette's text colour.
  painter.fillRect(0, 0, width(), width_, color_.isValid() ? color_ : palette().color(QPalette::WindowText));
}

}  // namespace folvex
