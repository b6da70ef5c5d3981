#include "scanner/library/virtual/TestPageRenderer.h"

#include <algorithm>
#include <cmath>

#include "ports/ScannerLibrary.h"
#include "scanner/library/virtual/BitmapFont.h"

namespace folvex::scanner::library {

namespace {

struct Colour {
  uint8_t r, g, b;
  uint8_t Luma() const { return static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000); }
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kPaper{255, 255, 255};
constexpr Colour kGrid{150, 150, 220};
constexpr Colour kPatches[] = {{220, 30, 30}, {30, 160, 30}, {30, 30, 220}};
// Black and white pages keep what is darker than this as black, the grid included.
constexpr uint8_t kBlackBelow = 200;
// Rows drawn at a time: the page is never held whole.
constexpr int kBandRows = 64;

struct Rect {
  int x0, y0, x1, y1;
  Colour colour;
};

// The page as filled rectangles, later ones over earlier ones.
class Drawing {
 public:
  void Fill(int x0, int y0, int x1, int y1, Colour c) { rects_.push_back({x0, y0, x1, y1, c}); }

  // Draws text on a white box, so that the grid does not run through the letters.
  void Text(int x, int y, int scale, const std::string& text, Colour c) {
    const int advance = (kGlyphWidth + 1) * scale;
    Fill(x - scale, y - scale, x + static_cast<int>(text.size()) * advance, y + (kGlyphHeight + 1) * scale, kPaper);
    // The smoothed glyph's cells are half a font pixel: cell k spans k * scale / 2 to
    // (k + 1) * scale / 2, so that the glyph keeps its size at any scale.
    // Each run of inked cells in a row is one rectangle.
    for (char ch : text) {
      const auto rows = SmoothGlyph(ch);
      const auto inked = [](uint16_t bits, int col) { return (bits >> (kSmoothWidth - 1 - col)) & 1; };
      for (int row = 0; row < kSmoothHeight; ++row) {
        for (int col = 0; col < kSmoothWidth;) {
          if (!inked(rows[row], col)) {
            ++col;
            continue;
          }
          int end = col;
          while (end < kSmoothWidth && inked(rows[row], end)) ++end;
          Fill(x + col * scale / 2, y + row * scale / 2, x + end * scale / 2, y + (row + 1) * scale / 2, c);
          col = end;
        }
      }
      x += advance;
    }
  }

  const std::vector<Rect>& Rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;
};

// A band of rows of the page in grey (one byte a pixel) or RGB.
class Band {
 public:
  Band(int width, bool color) : width_(width), channels_(color ? 3 : 1) {}

  // Clears the band to paper for rows top to top + rows - 1 and draws what falls there.
  void Draw(const Drawing& drawing, int top, int rows) {
    top_ = top;
    rows_ = rows;
    data_.assign(static_cast<size_t>(width_) * rows * channels_, 0xFF);
    for (const Rect& r : drawing.Rects()) Fill(r);
  }

  const uint8_t* Row(int y) const { return &data_[static_cast<size_t>(y - top_) * width_ * channels_]; }

 private:
  void Fill(const Rect& r) {
    const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, width_);
    const int y0 = std::max(r.y0, top_), y1 = std::min(r.y1, top_ + rows_);
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = &data_[(static_cast<size_t>(y - top_) * width_ + x0) * channels_];
      for (int x = x0; x < x1; ++x) {
        if (channels_ == 1) {
          *p++ = r.colour.Luma();
        } else {
          *p++ = r.colour.r, *p++ = r.colour.g, *p++ = r.colour.b;
        }
      }
    }
  }

  int width_;
  int channels_;
  int top_ = 0;
  int rows_ = 0;
  std::vector<uint8_t> data_;
};

Drawing DrawPage(const TestPageRequest& request, int width, int height) {
  const double pxPerMm = request.dpi / 25.4;
  const auto px = [&](double mm) { return static_cast<int>(std::lround(mm * pxPerMm)); };
  Drawing drawing;

  const int line = std::max(1, px(0.25));
  for (double mm = 10; mm < request.widthMm; mm += 10) drawing.Fill(px(mm), 0, px(mm) + line, height, kGrid);
  for (double mm = 10; mm < request.heightMm; mm += 10) drawing.Fill(0, px(mm), width, px(mm) + line, kGrid);

  const int frame = std::max(1, px(1));
  drawing.Fill(px(5), px(5), width - px(5), px(5) + frame, kBlack);
  drawing.Fill(px(5), height - px(5) - frame, width - px(5), height - px(5), kBlack);
  drawing.Fill(px(5), px(5), px(5) + frame, height - px(5), kBlack);
  drawing.Fill(width - px(5) - frame, px(5), width - px(5), height - px(5), kBlack);

  const int textScale = std::max(1, px(4) / kGlyphHeight);
  int y = px(15);
  for (const std::string& text : request.lines) {
    drawing.Text(px(15), y, textScale, text, kBlack);
    y += (kGlyphHeight + 4) * textScale;
  }

  const int numberScale = std::max(1, px(40) / kGlyphHeight);
  const std::string number = std::to_string(request.pageNumber);
  const int numberWidth = static_cast<int>(number.size()) * (kGlyphWidth + 1) * numberScale;
  drawing.Text((width - numberWidth) / 2, (height - kGlyphHeight * numberScale) / 2, numberScale, number, kBlack);

  int x = px(15);
  for (const Colour& patch : kPatches) {
    drawing.Fill(x, height - px(30), x + px(12), height - px(18), patch);
    x += px(15);
  }
  return drawing;
}

}  // namespace

pages::PageShape TestPageShape(const TestPageRequest& request) {
  const double pxPerMm = request.dpi / 25.4;
  const auto px = [&](double mm) { return std::max(1, static_cast<int>(std::lround(mm * pxPerMm))); };
  const int bits = request.pixelType == TWPT_RGB ? 24 : request.pixelType == TWPT_GRAY ? 8 : 1;
  return {px(request.widthMm), px(request.heightMm), bits, request.dpi, request.dpi};
}

void RenderTestPage(const TestPageRequest& request, const std::function<void(const uint8_t* row)>& row) {
  const pages::PageShape shape = TestPageShape(request);
  const Drawing drawing = DrawPage(request, shape.width, shape.height);
  Band band(shape.width, shape.bitsPerPixel == 24);
  std::vector<uint8_t> packed(shape.bitsPerPixel == 1 ? shape.BytesPerRow() : 0);
  for (int top = 0; top < shape.height; top += kBandRows) {
    const int rows = std::min(kBandRows, shape.height - top);
    band.Draw(drawing, top, rows);
    for (int y = top; y < top + rows; ++y) {
      if (shape.bitsPerPixel != 1) {
        row(band.Row(y));
        continue;
      }
      std::fill(packed.begin(), packed.end(), 0);
      const uint8_t* grey = band.Row(y);
      for (int x = 0; x < shape.width; ++x)
        if (grey[x] < kBlackBelow) packed[x / 8] |= 0x80 >> (x % 8);
      row(packed.data());
    }
  }
}

pages::PageImage RenderTestPageImage(const TestPageRequest& request) {
  const pages::PageShape shape = TestPageShape(request);
  pages::PageImage page = pages::PageImage::Blank(shape.width, shape.height, shape.bitsPerPixel, shape.xDpi);
  int y = 0;
  RenderTestPage(request, [&](const uint8_t* row) { std::copy_n(row, page.BytesPerRow(), page.Row(y++)); });
  return page;
}

}  // namespace folvex::scanner::library
