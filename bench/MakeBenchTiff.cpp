// make-bench-tiff bw|colour PAGES DPI OUT.tif: a multi-page TIFF of the virtual scanner's
// A4 test pages as the station stores them (black and white: CCITT G4, colour: JPEG with
// its tables in each strip), one strip a page. Ten different pages repeat.
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ports/ScannerLibrary.h"
#include "scanner/virtual/TestPageRenderer.h"

namespace {

constexpr int kDifferentPages = 10;

bool WritePage(TIFF* tif, const folvex::pages::PageImage& page) {
  const bool colour = page.bitsPerPixel == 24;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, colour ? 8 : 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.xDpi));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.yDpi));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (colour) {
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
    TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  } else {
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  }
  std::vector<uint8_t> row(page.BytesPerRow());
  for (int y = 0; y < page.height; ++y) {
    std::memcpy(row.data(), page.Row(y), row.size());
    if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[1], "bw") != 0 && std::strcmp(argv[1], "colour") != 0)) {
    std::cerr << "usage: make-bench-tiff bw|colour PAGES DPI OUT.tif\n";
    return 2;
  }
  const int pixelType = std::strcmp(argv[1], "bw") == 0 ? folvex::TWPT_BW : folvex::TWPT_RGB;
  const int pages = std::atoi(argv[2]);
  const double dpi = std::atof(argv[3]);
  std::vector<folvex::pages::PageImage> rendered;
  for (int i = 1; i <= kDifferentPages && i <= pages; ++i)
    rendered.push_back(folvex::RenderTestPageImage(
        {210, 297, dpi, pixelType, i, {"Folvex Scan benchmark", "Invoice 2024-" + std::to_string(1000 + i)}}));
  TIFF* tif = TIFFOpen(argv[4], "w");
  if (!tif) return 1;
  for (int i = 0; i < pages; ++i)
    if (!WritePage(tif, rendered[i % rendered.size()])) return 1;
  TIFFClose(tif);
  return 0;
}
