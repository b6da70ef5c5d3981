/*
 * Reads the current TIFF page into a Leptonica picture. ReadPageRaster checks the page's size
 * against a pixel limit, then sends one-bit, one-sample, non-palette pages to a reader that copies
 * bits row by row, and every other page through libtiff's RGBA decoder into 8-bit grey. Both
 * readers build the picture with Created, which sets the page's dpi on it, and report failures
 * through the handle's Fail. InkOf turns either kind into a one-bit mask for measuring.
 */
#include "ocr_program/PageRaster.h"

#include <leptonica/allheaders.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "pages/TiffLayout.h"

namespace folvex::ocr_program {

namespace {

// No scanned page comes near this many pixels (a 1200 dpi A3 page is a tenth of it); a
// page stating more has a damaged size.
constexpr uint64_t kMostPixels = uint64_t{1} << 30;
constexpr int kDefaultDpi = 300;

// The page's resolution in dpi, 300 when it states none or one no scanner gives.
int DpiOf(const pages::TiffLayout& page) {
  const double dpi = page.dpi.XDpi();
  // Rounds to the nearest whole dpi: a stated 299.6 gives 300.1, so 300; a stated 5 or 20000 falls
  // back to 300.
  return dpi < 10 || dpi > 10000 ? kDefaultDpi : static_cast<int>(dpi + 0.5);
}

PixPtr Created(pages::TiffHandle& file, const pages::TiffLayout& page, int depth) {
  PixPtr pix(pixCreate(static_cast<l_int32>(page.width), static_cast<l_int32>(page.height), depth));
  if (!pix) file.Fail("cannot hold the page of " + file.path(), "not enough memory");
  const int dpi = DpiOf(page);
  pixSetResolution(pix.get(), dpi, dpi);
  return pix;
}

// Black-and-white pages row by row: the rows go straight into the picture.
PixPtr ReadBilevel(pages::TiffHandle& file, const pages::TiffLayout& page) {
  TIFF* tif = file.get();
  const uint32_t width = page.width, height = page.height;
  PixPtr pix = Created(file, page, 1);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  // A minisblack page stores 1 for white, so its bits are flipped into Leptonica's 1 = black; any
  // other photometric keeps 1 as black.
  const bool whiteIsOne = page.photometric == PHOTOMETRIC_MINISBLACK;
  l_uint32* data = pixGetData(pix.get());
  // Rows are padded to whole 32-bit words, so row y starts wpl words after row y-1, not width/32.
  const l_int32 wpl = pixGetWpl(pix.get());
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0 || file.HasError())
      file.Fail("cannot read row " + std::to_string(y + 1) + " of " + file.path(), "damaged image data");
    l_uint32* line = data + static_cast<size_t>(y) * wpl;
    for (uint32_t x = 0; x < width; ++x) {
      // Bits are packed most significant first: pixel 10 is in byte 1 (10>>3), at bit 5
      // (7-(10&7)).
      const bool one = (row[x >> 3] >> (7 - (x & 7))) & 1;
      if (one != whiteIsOne) SET_DATA_BIT(line, x);
    }
  }
  return pix;
}

// Every other page through libtiff's RGBA reader (JPEG, grey, colour, palettes), as grey.
PixPtr ReadGrey(pages::TiffHandle& file, const pages::TiffLayout& page) {
  const uint32_t width = page.width, height = page.height;
  // The whole page is decoded at once, four bytes a pixel; the kMostPixels check keeps this buffer
  // at 4 GiB at most.
  std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
  // Top-left orientation makes the decoded rows come out top row first, the picture's own row
  // order.
  if (!TIFFReadRGBAImageOriented(file.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 0) || file.HasError())
    file.Fail("cannot read the page of " + file.path(), "damaged image data");
  PixPtr pix = Created(file, page, 8);
  l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (uint32_t y = 0; y < height; ++y) {
    l_uint32* line = data + static_cast<size_t>(y) * wpl;
    const uint32_t* in = rgba.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = in[x];
      // Luma weights in thousandths: pure red (255,0,0) gives 255*299/1000 = 76.
      const uint32_t grey = (TIFFGetR(p) * 299 + TIFFGetG(p) * 587 + TIFFGetB(p) * 114) / 1000;
      SET_DATA_BYTE(line, x, grey);
    }
  }
  return pix;
}

}  // namespace

void PixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }
void BoxDeleter::operator()(Box* box) const { boxDestroy(&box); }

PixPtr InkOf(Pix* raster, int darkBelow) {
  // A one-bit picture is shared through pixClone, not thresholded again; a grey one becomes 1
  // where its value is below darkBelow.
  PixPtr ink(pixGetDepth(raster) == 1 ? pixClone(raster) : pixThresholdToBinary(raster, darkBelow));
  if (!ink) throw std::runtime_error("the page cannot be measured: not enough memory");
  return ink;
}

PixPtr ReadPageRaster(pages::TiffHandle& file) {
  const pages::TiffLayout page = pages::ReadTiffLayout(file);
  // The product is taken in 64 bits so two large 32-bit sides cannot wrap.
  if (page.width == 0 || page.height == 0 || uint64_t{page.width} * page.height > kMostPixels)
    file.Fail("cannot read the page of " + file.path(), "no usable page size");
  // A one-bit palette page goes to ReadGrey so that its colour map is applied.
  if (page.bitsPerSample == 1 && page.samplesPerPixel == 1 && page.photometric != PHOTOMETRIC_PALETTE)
    return ReadBilevel(file, page);
  return ReadGrey(file, page);
}

}  // namespace folvex::ocr_program
