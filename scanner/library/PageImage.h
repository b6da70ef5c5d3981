#pragma once
// One scanned page: its shape, and the page in memory as rows of packed pixels, top
// row first.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace folvex {

struct PageShape {
  int width = 0;
  int height = 0;
  // 1: one bit a pixel, leftmost pixel in the high bit, 1 = black;
  // 8: one grey byte a pixel, 0 = black; 24: red, green, blue bytes.
  int bitsPerPixel = 8;
  double xDpi = 0;
  double yDpi = 0;

  size_t BytesPerRow() const { return (static_cast<size_t>(width) * bitsPerPixel + 7) / 8; }
};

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

}  // namespace folvex
