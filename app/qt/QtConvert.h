#pragma once
// Conversions between the station's plain values and Qt's.
#include <QColor>
#include <QRect>
#include <QString>
#include <string>

#include "window/Control.h"

namespace folvex {

// Texts are UTF-8 byte strings.
inline QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

// 15 twips to a logical pixel (96 dpi); Qt scales logical pixels for high-DPI screens.
constexpr int kTwipsPerPixel = 15;
inline int TwipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline QRect TwipsToPixels(const Place& place) {
  return QRect(TwipsToPixels(place.left), TwipsToPixels(place.top), TwipsToPixels(place.width),
               TwipsToPixels(place.height));
}

// An invalid QColor for a colour that follows the desktop's scheme.
inline QColor ToQColor(const Color& color) {
  return color.system ? QColor() : QColor(color.red, color.green, color.blue);
}

}  // namespace folvex
