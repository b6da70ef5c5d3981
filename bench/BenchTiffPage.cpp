/*
 * Writes one PageImage as a single-strip TIFF directory, with the encoding chosen by bit depth. A
 * 24-bit page goes out as JPEG in YCbCr; any other depth goes out as one bit per sample in Group
 * 4.
 */
#include "bench/BenchTiffPage.h"

#include <cstring>
#include <vector>

namespace folvex::bench {

bool WriteBenchPage(TIFF* tif, const pages::PageImage& page) {
  const bool colour = page.bitsPerPixel == 24;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
  // Any depth other than 24 is written as 1 bit per sample, so the page's rows must already be
  // packed that way.
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, colour ? 8 : 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Rows per strip equals the height, so the whole page is one strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.xDpi));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.yDpi));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (colour) {
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
    // Mode 0 keeps the JPEG tables inside each strip instead of in a shared tables tag.
    TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    // RGB colour mode lets the code pass RGB rows while libtiff does the YCbCr conversion.
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  } else {
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // With MINISWHITE a set bit prints black, so pages whose ink bits are set are written the
    // right way round.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  }
  std::vector<uint8_t> row(page.BytesPerRow());
  for (int y = 0; y < page.height; ++y) {
    // Each row is copied into a scratch buffer because TIFFWriteScanline takes a non-const pointer
    // and the page is const.
    std::memcpy(row.data(), page.Row(y), row.size());
    if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
  }
  // The result is false when finishing the directory fails, even if every scanline was written.
  return TIFFWriteDirectory(tif) != 0;
}

}  // namespace folvex::bench
