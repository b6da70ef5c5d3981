/*
 * Holds a fixed table of TWSS paper sizes with their millimetre dimensions and names. It looks up
 * an entry by code or by name, and matches a scan area to a size within a tolerance.
 */
#include "scanner/library/PaperSizes.h"

#include <cmath>

#include "base/Text.h"
#include "ports/ScannerLibrary.h"

namespace folvex::scanner::library {

const std::vector<PaperSize>& AllPaperSizes() {
  // Built once, on the first call; the pointers the finders return stay valid for the whole
  // program.
  static const std::vector<PaperSize> sizes = {
      {TWSS_A4, 210, 297, "A4"},
      {TWSS_JISB5, 182, 257, "B5"},
      {TWSS_USLETTER, 215.9, 279.4, "US Letter"},
      {TWSS_USLEGAL, 215.9, 355.6, "US Legal"},
      {TWSS_A5, 148, 210, "A5"},
      {TWSS_ISOB4, 250, 353, "B4"},
      {TWSS_ISOB6, 125, 176, "B6"},
      {TWSS_USLEDGER, 279.4, 431.8, "US Ledger"},
      {TWSS_USEXECUTIVE, 184.15, 266.7, "US Executive"},
      {TWSS_A3, 297, 420, "A3"},
      {TWSS_ISOB3, 353, 500, "B3"},
      {TWSS_A6, 105, 148, "A6"},
      {TWSS_C4, 229, 324, "C4"},
      {TWSS_C5, 162, 229, "C5"},
  };
  return sizes;
}

const PaperSize* FindPaperSize(int twss) {
  for (const PaperSize& size : AllPaperSizes())
    if (size.twss == twss) return &size;
  return nullptr;
}

const PaperSize* FindPaperSizeByName(const std::string& name) {
  for (const PaperSize& size : AllPaperSizes())
    if (base::EqualsIgnoreCase(size.name, base::Trim(name))) return &size;
  return nullptr;
}

int PaperSizeOfArea(double widthMm, double heightMm) {
  // A device rounds the area to its own steps; a millimetre covers that.
  constexpr double kToleranceMm = 1.0;
  // The first size in table order wins. The width and height are not swapped: 216 by 280 matches
  // US Letter, but 297 by 210 matches nothing and yields TWSS_NONE.
  for (const PaperSize& size : AllPaperSizes())
    if (std::fabs(size.widthMm - widthMm) <= kToleranceMm && std::fabs(size.heightMm - heightMm) <= kToleranceMm)
      return size.twss;
  return TWSS_NONE;
}

}  // namespace folvex::scanner::library
