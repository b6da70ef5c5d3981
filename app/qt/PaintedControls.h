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

// Screen readers pass over the painted controls: they are drawing, not content. Without
// this a line inside a frame would be announced as a filler named by the frame's title.
// Installed once a process; later calls do nothing.
void KeepPaintedControlsFromScreenReaders();

}  // namespace folvex
