#pragma once
// Controls that Qt has no widget for: the filled rectangle and the horizontal line.
#include <QColor>
#include <QWidget>

namespace folvex {

class ShapeWidget : public QWidget {
 public:
  using QWidget::QWidget;
  // An invalid colour draws nothing of that part.
  void SetLook(const QColor& fill, const QColor& border, int borderWidth);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
  int borderWidth_ = 1;
};

class LineWidget : public QWidget {
 public:
  using QWidget::QWidget;
  void SetLook(const QColor& color, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  int width_ = 1;
};

}  // namespace folvex
