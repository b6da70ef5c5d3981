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
#include "bench/DensePrintPage.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/virtual/TestPageRenderer.h"

namespace {

constexpr int kDifferentPages = 10;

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
    rendered.push_back(dense ? folvex::bench::DensePrintPage(dpi, i)
                             : folvex::scanner::library::RenderTestPageImage(
                                   {210,
                                    297,
                                    dpi,
                                    pixelType,
                                    i,
                                    {"Folvex Scan benchmark", "Invoice 2024-" + std::to_string(1000 + i)}}));
  TIFF* tif = TIFFOpen(argv[4], "w");
  if (!tif) return 1;
  for (int i = 0; i < pages; ++i)
    if (!folvex::bench::WriteBenchPage(tif, rendered[i % rendered.size()])) return 1;
  TIFFClose(tif);
  return 0;
}
