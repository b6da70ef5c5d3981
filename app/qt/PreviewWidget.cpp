/*
 * Keeps the shared page image and a copy scaled to the widget. SetImage and resizes rebuild the
 * copy, and paintEvent only centres it over a Mid-coloured background.
 */
#include "app/qt/PreviewWidget.h"

#include <QPainter>

namespace folvex {

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, look.color(QPalette::Mid));
  setPalette(look);
}

void PreviewWidget::SetImage(std::shared_ptr<const PreviewImage> image) {
  if (image == image_) return;
  image_ = std::move(image);
  Rescale();
  update();
}

void PreviewWidget::resizeEvent(QResizeEvent*) { Rescale(); }

void PreviewWidget::Rescale() {
  scaled_ = QImage();
  if (!image_ || image_->width <= 0 || image_->height <= 0 || size().isEmpty()) return;
  // Skips a page whose pixel buffer is shorter than width times height, because each pixel is read
  // as one 4-byte RGB32 value.
  if (image_->pixels.size() < static_cast<size_t>(image_->width) * static_cast<size_t>(image_->height)) return;
  // Wraps the page's pixels without copying them; scaled() makes its own copy.
  const QImage page(reinterpret_cast<const uchar*>(image_->pixels.data()), image_->width, image_->height,
                    image_->width * 4, QImage::Format_RGB32);
  scaled_ = page.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void PreviewWidget::paintEvent(QPaintEvent*) {
  if (scaled_.isNull()) return;
  QPainter painter(this);
  // For example, a 400x300 copy in a 500x300 widget is drawn at x 50, y 0.
  painter.drawImage((width() - scaled_.width()) / 2, (height() - scaled_.height()) / 2, scaled_);
}

}  // namespace folvex
