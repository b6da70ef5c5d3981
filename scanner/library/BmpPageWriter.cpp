// The BMP writer: bottom-up rows padded to four bytes, a palette for one bit
// (0 = white, 1 = black, so packed rows pass unchanged) and for grey.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "scanner/library/PageWriters.h"

namespace folvex {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(value & 0xFF);
  out.push_back(value >> 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xFF);
}

uint32_t PixelsPerMetre(double dpi) { return static_cast<uint32_t>(dpi / 0.0254 + 0.5); }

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

}  // namespace

void WriteBmpPage(const std::string& path, const PageImage& page) {
  const std::vector<uint8_t> palette = Palette(page.bitsPerPixel);
  const uint32_t stride = (page.BytesPerRow() + 3) & ~size_t{3};
  const uint32_t imageSize = stride * page.height;
  const uint32_t offset = 14 + 40 + palette.size();

  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, offset + imageSize);
  Put32(header, 0);
  Put32(header, offset);
  Put32(header, 40);
  Put32(header, page.width);
  Put32(header, page.height);  // positive: bottom row first
  Put16(header, 1);
  Put16(header, page.bitsPerPixel);
  Put32(header, 0);  // no compression
  Put32(header, imageSize);
  Put32(header, PixelsPerMetre(page.xDpi));
  Put32(header, PixelsPerMetre(page.yDpi));
  Put32(header, palette.size() / 4);
  Put32(header, 0);
  header.insert(header.end(), palette.begin(), palette.end());

  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  std::vector<uint8_t> row(stride, 0);
  for (int y = page.height - 1; y >= 0 && out; --y) {
    const uint8_t* source = page.Row(y);
    if (page.bitsPerPixel == 24) {
      for (int x = 0; x < page.width; ++x) {  // BMP keeps blue, green, red
        row[3 * x] = source[3 * x + 2];
        row[3 * x + 1] = source[3 * x + 1];
        row[3 * x + 2] = source[3 * x];
      }
    } else {
      std::memcpy(row.data(), source, page.BytesPerRow());
    }
    out.write(reinterpret_cast<const char*>(row.data()), row.size());
  }
  out.close();
  if (!out) ThrowWriteError(path, errno ? std::strerror(errno) : "the file could not be written");
}

}  // namespace folvex
