#pragma once
// The paper sizes a source can offer (TWSS values) with their dimensions.
#include <string>
#include <vector>

namespace folvex::scanner::library {

struct PaperSize {
  int twss;
  double widthMm;
  double heightMm;
  const char* name;
};

// Every size the library knows, in TWSS order.
const std::vector<PaperSize>& AllPaperSizes();
// The size with that TWSS value, or null.
const PaperSize* FindPaperSize(int twss);
// The size with that name (letter case ignored), or null.
const PaperSize* FindPaperSizeByName(const std::string& name);
// The size whose dimensions are those of an area within a millimetre, TWSS_NONE when
// none is.
int PaperSizeOfArea(double widthMm, double heightMm);

}  // namespace folvex::scanner::library
