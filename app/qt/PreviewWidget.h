#pragma once
// The preview area: the current page scaled to fit, keeping its proportions.
#include <QImage>
#include <QWidget>
#include <memory>

#include "ports/PreviewImage.h"

namespace folvex {

class PreviewWidget : public QWidget {
 public:
  explicit PreviewWidget(QWidget* parent);
  void SetImage(std::shared_ptr<const PreviewImage> image);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Rescale();

  std::shared_ptr<const PreviewImage> image_;
  QImage scaled_;  // image_ fitted to the widget, made once per page and size
};

}  // namespace folvex
