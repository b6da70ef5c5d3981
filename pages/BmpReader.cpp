/*
 * Parses an uncompressed BMP held in memory and hands its rows to a sink one at a time, top row
 * first. The private Page checks the header, stride and data length in its constructor and reads
 * any palette there, so Rows and Decode need no further checks; BmpReader only forwards to its
 * Page. Decode converts each stored row into one reused buffer: 1-bit rows stay packed with set
 * bits black, grey palettes give one byte a pixel, and other palettes and 24- or 32-bit pixels
 * give red, green, blue.
 */
#include "pages/BmpReader.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "pages/PageError.h"

namespace folvex::pages {

namespace {

// Reads four bytes as a little-endian value, the lowest byte first; the bytes 36 00 00 00 give 54.
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

}  // namespace

struct BmpReader::Page {
  // A palette entry. Nested rather than in the unnamed namespace: a member of a class
  // with linkage may not have a type without it once the file is part of a unity unit.
  struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    int Brightness() const { return (r * 299 + g * 587 + b * 114) / 1000; }
  };

  explicit Page(std::string bytes) : bytes_(std::move(bytes)) {
    // 54 bytes cover the 14-byte file header and a 40-byte info header, so every fixed field read
    // below, up to offset 50, is in range.
    if (bytes_.size() < 54) ThrowContentError("the BMP header is cut short");
    const uint32_t dataAt = Get32(bytes_, 10);
    const uint32_t headerSize = Get32(bytes_, 14);
    if (headerSize < 40 || 14 + headerSize > bytes_.size()) ThrowContentError("the BMP header is not one we read");
    width_ = static_cast<int32_t>(Get32(bytes_, 18));
    const int32_t height = static_cast<int32_t>(Get32(bytes_, 22));
    bitCount_ = Get16(bytes_, 28);
    const uint32_t compression = Get32(bytes_, 30);
    // INT32_MIN is refused because negating it for a top-down page would overflow.
    if (width_ <= 0 || height == 0 || height == INT32_MIN) ThrowContentError("the page has no size");
    topDown_ = height < 0;
    height_ = topDown_ ? -height : height;
    if (compression != 0) ThrowContentError("compressed BMP pages are not handled");
    if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 24 && bitCount_ != 32)
      ThrowContentError("this kind of BMP page is not handled");
    // Rows are padded to whole 32-bit words: width 10 at 24 bits gives (240 + 31) / 32 = 8 words,
    // 32 bytes.
    stride_ = ((static_cast<size_t>(width_) * bitCount_ + 31) / 32) * 4;
    // dataAt is bounded first so that the subtraction cannot wrap.
    if (dataAt > bytes_.size() || stride_ * height_ > bytes_.size() - dataAt)
      ThrowContentError("the image data is cut short");
    dataAt_ = dataAt;
    // dataAt_ must be set before this call, since ReadPalette checks that the palette ends before
    // the pixel data; offset 46 holds the colour count, 0 meaning all 2^bitCount.
    if (bitCount_ <= 8) ReadPalette(14 + headerSize, Get32(bytes_, 46));
    const int32_t xPerMetre = static_cast<int32_t>(Get32(bytes_, 38));
    const int32_t yPerMetre = static_cast<int32_t>(Get32(bytes_, 42));
    // A metre is 39.37 inches, so 11811 pixels a metre gives about 300 dots an inch.
    if (xPerMetre > 0 && yPerMetre > 0) dpi_ = Resolution{xPerMetre * 0.0254, yPerMetre * 0.0254, 2};
  }

  int BitsPerPixel() const { return bitCount_ == 1 ? 1 : bitCount_ <= 8 ? 8 : 24; }

  PageShape Rows() const {
    int bits = BitsPerPixel();
    // A palette that is not grey is expanded to RGB.
    if (bits == 8 && !greyPalette_) bits = 24;
    return PageShape{width_, height_, bits};
  }

  Resolution Dpi() const { return dpi_; }

  void Decode(const RowSink& sink) const {
    const PageShape shape = Rows();
    std::vector<uint8_t> row(shape.BytesPerRow());
    for (int y = 0; y < height_; ++y) {
      // Bottom-up files store the lowest row first, so output row 0 comes from stored row height -
      // 1.
      const int stored = topDown_ ? y : height_ - 1 - y;
      const auto* in = reinterpret_cast<const uint8_t*>(bytes_.data()) + dataAt_ + stride_ * stored;
      Convert(in, row.data(), shape);
      sink(row.data());
    }
  }

  void ReadPalette(size_t at, uint32_t used) {
    const size_t entries = used ? used : (size_t{1} << bitCount_);
    if (entries > 256 || at + 4 * entries > dataAt_) ThrowContentError("the palette is cut short");
    palette_.resize(entries);
    greyPalette_ = true;
    for (size_t i = 0; i < entries; ++i) {  // blue, green, red, unused
      palette_[i] = Rgb{static_cast<uint8_t>(bytes_[at + 4 * i + 2]), static_cast<uint8_t>(bytes_[at + 4 * i + 1]),
                        static_cast<uint8_t>(bytes_[at + 4 * i])};
      if (palette_[i].r != palette_[i].g || palette_[i].g != palette_[i].b) greyPalette_ = false;
    }
    // An index past the palette reads as black.
    for (size_t i = entries; i < 256; ++i) palette_.push_back(Rgb{});
    // Marks each of the two indices as black when its brightness is below 128.
    for (int i = 0; i < 2 && bitCount_ == 1; ++i) blackIndex_[i] = palette_[i].Brightness() < 128;
  }

  uint8_t Index(const uint8_t* in, int x) const {
    switch (bitCount_) {
      case 4:
        // The high nibble holds the left pixel of the pair.
        return (x % 2) ? in[x / 2] & 0x0F : in[x / 2] >> 4;
      default:
        return in[x];
    }
  }

  void Convert(const uint8_t* in, uint8_t* out, const PageShape& shape) const {
    const int w = width_;
    if (bitCount_ == 1) {
      const size_t bytes = shape.BytesPerRow();
      // If index 1 is dark the bits already mean black and are copied; if only index 0 is dark
      // they are inverted; if both are alike the row is solid.
      if (blackIndex_[1] && !blackIndex_[0]) {
        std::memcpy(out, in, bytes);
      } else if (blackIndex_[0] && !blackIndex_[1]) {
        for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(~in[i]);
      } else {
        std::memset(out, blackIndex_[0] ? 0xFF : 0x00, bytes);
      }
      // Clears the padding bits past the width: width 10 gives 0xFF00 >> 2, whose low byte 0xC0
      // keeps two pixels.
      if (w % 8) out[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (w % 8));
      return;
    }
    if (bitCount_ >= 24) {
      // A 32-bit pixel's fourth byte is skipped.
      const int step = bitCount_ / 8;
      for (int x = 0; x < w; ++x) {  // stored blue, green, red
        out[3 * x] = in[step * x + 2];
        out[3 * x + 1] = in[step * x + 1];
        out[3 * x + 2] = in[step * x];
      }
      return;
    }
    for (int x = 0; x < w; ++x) {
      const Rgb& c = palette_[Index(in, x)];
      if (shape.bitsPerPixel == 8) {
        // In a grey palette r, g and b are equal, so r alone gives the grey.
        out[x] = c.r;
      } else {
        out[3 * x] = c.r;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.b;
      }
    }
  }

  std::string bytes_;
  int width_ = 0;
  int height_ = 0;
  bool topDown_ = false;
  uint16_t bitCount_ = 0;
  size_t stride_ = 0;
  size_t dataAt_ = 0;
  std::vector<Rgb> palette_;
  bool greyPalette_ = false;
  // True where that palette index counts as black.
  std::array<bool, 2> blackIndex_{false, true};
  Resolution dpi_;
};

BmpReader::BmpReader(std::string bytes) : page_(std::make_unique<Page>(std::move(bytes))) {}
BmpReader::~BmpReader() = default;
BmpReader::BmpReader(BmpReader&&) noexcept = default;

int BmpReader::BitsPerPixel() const { return page_->BitsPerPixel(); }
PageShape BmpReader::Rows() const { return page_->Rows(); }
Resolution BmpReader::Dpi() const { return page_->Dpi(); }
void BmpReader::Decode(const RowSink& sink) const { page_->Decode(sink); }

}  // namespace folvex::pages
