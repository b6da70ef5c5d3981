// make-bench-tiff bw|colour|dense PAGES DPI OUT.tif: a multi-page TIFF of the virtual
// scanner's A4 test pages as the station stores them (black and white: CCITT G4, colour:
// JPEG with its tables in each strip), one strip a page; dense: black-and-white A4 pages
// filled margin to margin with small print (letters of 14 pixels, lines 20 pixels apart:
// about 5 point type at 300 dpi), the hardest kind of page for Group 4. Ten different
// pages repeat.
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchTiffPage.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/virtual/BitmapFont.h"
#include "scanner/library/virtual/TestPageRenderer.h"

namespace {

constexpr int kDifferentPages = 10;

// A page of small print: words of pseudo-random letters and digits, every line full.
folvex::pages::PageImage DensePage(double dpi, int seed) {
  folvex::pages::PageImage page = folvex::pages::PageImage::Blank(static_cast<int>(8.27 * dpi),
                                                                  static_cast<int>(11.69 * dpi), 1, dpi);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned state = 2654435761u * static_cast<unsigned>(seed);
  const int margin = static_cast<int>(dpi / 3), advance = folvex::scanner::library::kSmoothWidth + 2, pitch = folvex::scanner::library::kSmoothHeight + 6;
  for (int top = margin; top + folvex::scanner::library::kSmoothHeight < page.height - margin; top += pitch) {
    for (int left = margin; left + advance < page.width - margin; left += advance) {
      state = state * 1103515245u + 12345u;
      if ((state >> 16) % 7 == 0) continue;  // a space between words
      const auto glyph = folvex::scanner::library::SmoothGlyph(letters[(state >> 8) % 36]);
      for (int r = 0; r < folvex::scanner::library::kSmoothHeight; ++r)
        for (int c = 0; c < folvex::scanner::library::kSmoothWidth; ++c)
          if (glyph[r] & (1u << (folvex::scanner::library::kSmoothWidth - 1 - c))) {
            const int x = left + c;
            page.Row(top + r)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          }
    }
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dense = argc == 5 && std::strcmp(argv[1], "dense") == 0;
  if (argc != 5 || (std::strcmp(argv[1], "bw") != 0 && std::strcmp(argv[1], "colour") != 0 && !dense)) {
    std::cerr << "usage: make-bench-tiff bw|colour|dense PAGES DPI OUT.tif\n";
    return 2;
  }
  const int pixelType = std::strcmp(argv[1], "bw") == 0 ? folvex::TWPT_BW : folvex::TWPT_RGB;
  const int pages = std::atoi(argv[2]);
  const double dpi = std::atof(argv[3]);
  std::vector<folvex::pages::PageImage> rendered;
  for (int i = 1; i <= kDifferentPages && i <= pages; ++i)
    rendered.push_back(dense ? DensePage(dpi, i) : folvex::scanner::library::RenderTestPageImage(
        {210, 297, dpi, pixelType, i, {"Folvex Scan benchmark", "Invoice 2024-" + std::to_string(1000 + i)}}));
  TIFF* tif = TIFFOpen(argv[4], "w");
  if (!tif) return 1;
  for (int i = 0; i < pages; ++i)
    if (!folvex::bench::WriteBenchPage(tif, rendered[i % rendered.size()])) return 1;
  TIFFClose(tif);
  return 0;
}
