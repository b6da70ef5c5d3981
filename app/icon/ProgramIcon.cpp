/*
 * Draws the icon on a 32-unit grid scaled to the asked size; ProgramIcon gathers the 16, 32 and 64
 * pixel drawings into one QIcon.
 */
#include "app/icon/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace folvex {

QImage ProgramIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(size / 32.0, size / 32.0);
  const QColor ink(96, 96, 96);
  painter.setPen(QPen(ink, 1.0));
  painter.setBrush(Qt::white);
  painter.drawRect(6, 1, 20, 29);
  // Rows fall at y 6 to 26 in steps of 4; those where y % 8 == 2 (10, 18, 26) are 9 units wide,
  // the others 14.
  for (int y = 6; y < 27; y += 4) painter.fillRect(9, y, y % 8 == 2 ? 9 : 14, 2, ink);
  painter.fillRect(2, 14, 28, 3, QColor(64, 200, 64));
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 64}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
  return icon;
}

}  // namespace folvex
