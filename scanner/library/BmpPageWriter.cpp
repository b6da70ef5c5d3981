// The BMP encoder: bottom-up rows padded to four bytes, each row written in its place
// as it arrives, a palette for one bit (0 = white, 1 = black, so packed rows pass
// unchanged) and for grey.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scanner/library/PageWriters.h"

namespace folvex {

namespace {

// Writes the value low byte first, which is the byte order of every BMP header field.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(value & 0xFF);
  out.push_back(value >> 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xFF);
}

// Rounds to the nearest whole pixel per metre. For example, 300 dpi / 0.0254 is 11811.02, which
// gives 11811.
uint32_t PixelsPerMetre(double dpi) { return static_cast<uint32_t>(dpi / 0.0254 + 0.5); }

// One bit gets two entries, white then black. Eight bits get 256 grey levels, and 24 bits get
// none. Each entry is four bytes: blue, green, red and a zero.
std::vector<uint8_t> Palette(int bitsPerPixel) {
  std::vector<uint8_t> palette;
  if (bitsPerPixel == 1) {
    palette = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  } else if (bitsPerPixel == 8) {
    for (int level = 0; level < 256; ++level)
      palette.insert(palette.end(), {uint8_t(level), uint8_t(level), uint8_t(level), 0});
  }
  return palette;
}

class BmpEncoder : public PageEncoder {
 public:
  BmpEncoder(int fd, const PageShape& shape)
      : file_(fd), shape_(shape), stride_((shape.BytesPerRow() + 3) & ~size_t{3}), row_(stride_, 0) {}

  void Open() {
    FILE* file = file_.Open();
    const std::vector<uint8_t> palette = Palette(shape_.bitsPerPixel);
    const uint32_t imageSize = stride_ * shape_.height;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette.
    // That is 62 bytes for one bit, 1078 for grey and 54 for colour.
    offset_ = 14 + 40 + palette.size();

    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    Put32(header, offset_ + imageSize);
    Put32(header, 0);
    Put32(header, offset_);
    Put32(header, 40);
    Put32(header, shape_.width);
    Put32(header, shape_.height);  // positive: bottom row first
    Put16(header, 1);
    Put16(header, shape_.bitsPerPixel);
    Put32(header, 0);  // no compression
    Put32(header, imageSize);
    Put32(header, PixelsPerMetre(shape_.xDpi));
    Put32(header, PixelsPerMetre(shape_.yDpi));
    // The colour count is 2, 256 or 0, taken from the four-byte palette entries.
    Put32(header, palette.size() / 4);
    Put32(header, 0);
    header.insert(header.end(), palette.begin(), palette.end());
    // Clearing errno lets Fail tell a system error apart from a short write.
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) Fail();
  }

  // Rows arrive top row first, but each one is written straight to its bottom-up place in the
  // file. The file therefore has to be seekable, and the image size is fixed by the header.
  void Row(const uint8_t* source) override {
    if (shape_.bitsPerPixel == 24) {
      for (int x = 0; x < shape_.width; ++x) {  // BMP keeps blue, green, red
        row_[3 * x] = source[3 * x + 2];
        row_[3 * x + 1] = source[3 * x + 1];
        row_[3 * x + 2] = source[3 * x];
      }
    } else {
      std::memcpy(row_.data(), source, shape_.BytesPerRow());
    }
    // With a height of 100, the first row arrives as next_ 0 and is written at offset_ + 99 *
    // stride_, while the last row is written at offset_.
    const long at = static_cast<long>(offset_ + stride_ * (shape_.height - 1 - next_++));
    errno = 0;
    FILE* file = file_.Stream();
    if (std::fseek(file, at, SEEK_SET) != 0 || std::fwrite(row_.data(), 1, stride_, file) != stride_) Fail();
  }

  void Finish() override { file_.Close(); }

 private:
  // Throws the system's text for errno when one was set, and a fixed message otherwise.
  [[noreturn]] void Fail() { throw PageWriteFailure(errno ? std::strerror(errno) : "the file could not be written"); }

  StdioPageFile file_;
  PageShape shape_;
  size_t stride_;
  std::vector<uint8_t> row_;
  size_t offset_ = 0;
  int next_ = 0;
};

}  // namespace

// The header is written before the encoder is returned, so a failed header write is thrown from
// this call.
std::unique_ptr<PageEncoder> OpenBmpEncoder(int fd, const PageShape& shape) {
  auto encoder = std::make_unique<BmpEncoder>(fd, shape);
  encoder->Open();
  return encoder;
}

}  // namespace folvex
