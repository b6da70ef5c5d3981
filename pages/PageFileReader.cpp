/*
 * Reads the first TIFF directory through libtiff's RGBA reader, which decodes whatever the file
 * stores into 32-bit pixels, top row first. Each pixel is then written into a blank page of the
 * requested depth: red, green and blue for 24 bits, a weighted grey for 8 bits, or a set bit where
 * that grey is below 128 for 1 bit.
 */
#include "pages/PageFileReader.h"

#include <cstdint>
#include <vector>

#include "pages/PageError.h"
#include "pages/TiffHandle.h"

namespace folvex::pages {

namespace {

// Larger than any scanned page: the size of such a file is damaged.
constexpr uint64_t kMostPixels = uint64_t{1} << 28;

double Dpi(TIFF* tif, uint32_t tag) {
  float value = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Falls back to 300 when the tag is absent or not positive, or when the unit is none. Centimetre
  // values become inches: 118.11 per cm gives about 300.
  if (!TIFFGetField(tif, tag, &value) || value <= 0 || unit == RESUNIT_NONE) return 300;
  return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

}  // namespace

PageImage ReadPageFile(const std::string& path, int bitsPerPixel) {
  TiffHandle file = TiffHandle::ReadFile(path);
  TIFF* tif = file.get();
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0 || uint64_t{width} * height > kMostPixels)
    file.Fail("cannot read the page of " + path, "no usable page size");
  std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
    file.Fail("cannot read the page of " + path, "damaged image data");
  PageImage page =
      PageImage::Blank(static_cast<int>(width), static_cast<int>(height), bitsPerPixel, Dpi(tif, TIFFTAG_XRESOLUTION));
  page.yDpi = Dpi(tif, TIFFTAG_YRESOLUTION);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = page.Row(static_cast<int>(y));
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = rgba[static_cast<size_t>(y) * width + x];
      const uint8_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
      if (bitsPerPixel == 24) {
        row[3 * x] = r;
        row[3 * x + 1] = g;
        row[3 * x + 2] = b;
        continue;
      }
      // Integer luma weights: pure red 255 gives 255*299/1000 = 76, so it turns black at one bit.
      // At one bit the blank page is all clear, so only dark pixels need a bit set.
      const uint8_t grey = static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
      if (bitsPerPixel == 8)
        row[x] = grey;
      else if (grey < 128)
        row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return page;
}

}  // namespace folvex::pages
