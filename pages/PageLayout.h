#pragma once
// The layout of a page: its shape (size and bits per pixel), its rows in memory, and its
// resolution as a TIFF or JPEG file states it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace folvex::pages {

// Rows of packed pixels, top row first: 1 bit a pixel (leftmost pixel in the high bit,
// 1 = black), 8 one grey byte a pixel (0 = black), 24 red, green, blue bytes. The
// resolution in dots per inch, 0 where it is not known.
struct PageShape {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 8;
  double xDpi = 0;
  double yDpi = 0;

  size_t BytesPerRow() const { return (static_cast<size_t>(width) * bitsPerPixel + 7) / 8; }
};

// Called once for each row, top row first. It must not throw.
using RowSink = std::function<void(const uint8_t* row)>;

// A resolution as a file states it: unit 1 none, 2 inch, 3 centimetre (TIFF's
// ResolutionUnit).
struct Resolution {
  double x = 0;
  double y = 0;
  uint16_t unit = 2;

  bool Known() const { return x > 0 && y > 0; }
  // In dots per inch; 0 when the unit is none or nothing is known.
  double XDpi() const { return Known() ? x * PerInch() : 0; }
  double YDpi() const { return Known() ? y * PerInch() : 0; }

 private:
  double PerInch() const { return unit == 3 ? 2.54 : unit == 2 ? 1 : 0; }
};

// One page in memory.
struct PageImage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 8;  // as in PageShape
  double xDpi = 0;
  double yDpi = 0;
  std::vector<uint8_t> pixels;

  // A white page of the given shape.
  static PageImage Blank(int width, int height, int bitsPerPixel, double dpi);

  PageShape Shape() const { return {width, height, bitsPerPixel, xDpi, yDpi}; }
  size_t BytesPerRow() const { return Shape().BytesPerRow(); }
  uint8_t* Row(int y) { return pixels.data() + BytesPerRow() * y; }
  const uint8_t* Row(int y) const { return pixels.data() + BytesPerRow() * y; }
};

inline PageImage PageImage::Blank(int width, int height, int bitsPerPixel, double dpi) {
  PageImage page;
  page.width = width;
  page.height = height;
  page.bitsPerPixel = bitsPerPixel;
  page.xDpi = page.yDpi = dpi;
  // White is all bits clear at one bit a pixel and all bits set otherwise.
  page.pixels.assign(page.BytesPerRow() * height, bitsPerPixel == 1 ? 0x00 : 0xFF);
  return page;
}

}  // namespace folvex::pages
