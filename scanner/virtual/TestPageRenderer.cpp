/*
 * Draws a test page from the request's millimetres and dpi: a light grid every 10 mm, a black
 * frame 5 mm in from the edges, the request's text lines, the page number large in the centre and
 * three colour patches near the bottom. Canvas clips each fill and keeps one byte a pixel unless
 * the page is RGB. TakePage comes last and hands the drawing over as a PageImage, cut to one bit a
 * pixel for black and white.
 */
#include "scanner/virtual/TestPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ports/ScannerLibrary.h"
#include "scanner/virtual/BitmapFont.h"

namespace folvex {

namespace {

struct Colour {
  uint8_t r, g, b;
  // Integer weights summing to 1000: the grid colour gives (299·150 + 587·150 + 114·220) / 1000 =
  // 157, which is below kBlackBelow, so the grid turns black on black and white pages.
  uint8_t Luma() const { return static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000); }
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kPaper{255, 255, 255};
constexpr Colour kGrid{150, 150, 220};
constexpr Colour kPatches[] = {{220, 30, 30}, {30, 160, 30}, {30, 30, 220}};
// Black and white pages keep what is darker than this as black, the grid included.
constexpr uint8_t kBlackBelow = 200;

// Grey (one byte a pixel) or RGB drawing surface in pixels.
class Canvas {
 public:
  // data_ is sized with channels_, which works because channels_ is declared before data_; the
  // 0xFF fill makes a new canvas white.
  Canvas(int width, int height, bool color)
      : width_(width), height_(height), channels_(color ? 3 : 1), data_(size_t(width) * height * channels_, 0xFF) {}

  void Fill(int x0, int y0, int x1, int y1, Colour c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = &data_[(size_t(y) * width_ + x0) * channels_];
      for (int x = x0; x < x1; ++x) {
        if (channels_ == 1) {
          *p++ = c.Luma();
        } else {
          *p++ = c.r, *p++ = c.g, *p++ = c.b;
        }
      }
    }
  }

  // Draws text on a white box, so that the grid does not run through the letters.
  void Text(int x, int y, int scale, const std::string& text, Colour c) {
    // A glyph plus one blank column, scaled: at scale 6 each character takes 36 pixels.
    const int advance = (kGlyphWidth + 1) * scale;
    Fill(x - scale, y - scale, x + static_cast<int>(text.size()) * advance, y + (kGlyphHeight + 1) * scale, kPaper);
    for (char ch : text) {
      const auto rows = Glyph(ch);
      for (int row = 0; row < kGlyphHeight; ++row)
        for (int col = 0; col < kGlyphWidth; ++col)
          if (rows[row] & (0x10 >> col))
            Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
      x += advance;
    }
  }

  // The drawing as a page; the canvas is used up.
  PageImage TakePage(int pixelType, double dpi) {
    if (pixelType != TWPT_BW) {
      PageImage page;
      page.width = width_;
      page.height = height_;
      page.bitsPerPixel = channels_ * 8;
      page.xDpi = page.yDpi = dpi;
      page.pixels = std::move(data_);
      return page;
    }
    // Black and white is drawn on a one-byte grey canvas, since colour is set only for RGB, so
    // data_ is indexed one byte a pixel here. Each pixel darker than kBlackBelow sets its bit,
    // with the leftmost pixel in the top bit of its byte.
    PageImage page = PageImage::Blank(width_, height_, 1, dpi);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (data_[size_t(y) * width_ + x] < kBlackBelow) page.Row(y)[x / 8] |= 0x80 >> (x % 8);
    return page;
  }

 private:
  int width_;
  int height_;
  int channels_;
  std::vector<uint8_t> data_;
};

}  // namespace

PageImage RenderTestPage(const TestPageRequest& request) {
  // There are 25.4 mm to the inch: at 300 dpi, 10 mm is lround(118.1) = 118 pixels.
  const double pxPerMm = request.dpi / 25.4;
  const auto px = [&](double mm) { return static_cast<int>(std::lround(mm * pxPerMm)); };
  const int width = std::max(1, px(request.widthMm));
  const int height = std::max(1, px(request.heightMm));
  Canvas canvas(width, height, request.pixelType == TWPT_RGB);

  const int line = std::max(1, px(0.25));
  for (double mm = 10; mm < request.widthMm; mm += 10) canvas.Fill(px(mm), 0, px(mm) + line, height, kGrid);
  for (double mm = 10; mm < request.heightMm; mm += 10) canvas.Fill(0, px(mm), width, px(mm) + line, kGrid);

  const int frame = std::max(1, px(1));
  canvas.Fill(px(5), px(5), width - px(5), px(5) + frame, kBlack);
  canvas.Fill(px(5), height - px(5) - frame, width - px(5), height - px(5), kBlack);
  canvas.Fill(px(5), px(5), px(5) + frame, height - px(5), kBlack);
  canvas.Fill(width - px(5) - frame, px(5), width - px(5), height - px(5), kBlack);

  // Text is about 4 mm tall: at 300 dpi px(4) = 47, and 47 / 7 gives scale 6.
  const int textScale = std::max(1, px(4) / kGlyphHeight);
  int y = px(15);
  for (const std::string& text : request.lines) {
    canvas.Text(px(15), y, textScale, text, kBlack);
    y += (kGlyphHeight + 4) * textScale;
  }

  // The number is about 40 mm tall: at 300 dpi px(40) = 472 gives scale 67.
  const int numberScale = std::max(1, px(40) / kGlyphHeight);
  const std::string number = std::to_string(request.pageNumber);
  const int numberWidth = static_cast<int>(number.size()) * (kGlyphWidth + 1) * numberScale;
  canvas.Text((width - numberWidth) / 2, (height - kGlyphHeight * numberScale) / 2, numberScale, number, kBlack);

  int x = px(15);
  for (const Colour& patch : kPatches) {
    // Patches are 12 mm square and 15 mm apart, between 30 mm and 18 mm above the bottom edge.
    canvas.Fill(x, height - px(30), x + px(12), height - px(18), patch);
    x += px(15);
  }
  return canvas.TakePage(request.pixelType, request.dpi);
}

}  // namespace folvex
