#include "ocr_program/BlankPages.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/Text.h"
#include "base/XdgFolders.h"
#include "inifiles/PrivateProfile.h"
#include "ocr_program/OfficeFolders.h"

namespace folvex::ocr_program {

namespace {

// The edge left aside, in inches: shadows of the sheet's edges and the feeder.
constexpr double kEdgeInches = 0.4;
// Marks smaller than this both ways (in inches) are dust.
constexpr double kSpeckInches = 0.04;
// Ink left after the edge and dust is blank below this share of the page: a signature
// inks about ten times as much.
constexpr double kMostBlankInk = 0.0001;

// True when a word holds two letters or digits: dust read as "." or "'" is no word.
bool HasWord(const PageText& text) {
  for (const Word& word : text.words)
    if (std::count_if(word.text.begin(), word.text.end(),
                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) >= 2)
      return true;
  return false;
}

}  // namespace

bool IsBlankPage(Pix* raster, const PageText& text) {
  if (HasWord(text)) return false;
  const int dpi = std::max(1, pixGetXRes(raster));
  const int edge = static_cast<int>(kEdgeInches * dpi);
  const int width = pixGetWidth(raster) - 2 * edge, height = pixGetHeight(raster) - 2 * edge;
  if (width <= 0 || height <= 0) return false;
  BoxPtr inner(boxCreate(edge, edge, width, height));
  const PixPtr clipped(pixClipRectangle(raster, inner.get(), nullptr));
  if (!clipped) throw std::runtime_error("the page cannot be measured: not enough memory");
  const PixPtr inside = InkOf(clipped.get(), kInkBelow);
  const int speck = std::max(2, static_cast<int>(kSpeckInches * dpi));
  const PixPtr marks(pixSelectBySize(inside.get(), speck, speck, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr));
  if (!marks) throw std::runtime_error("the page cannot be measured: not enough memory");
  l_int32 ink = 0;
  pixCountPixels(marks.get(), &ink, nullptr);
  return ink < kMostBlankInk * width * height;
}

bool RemoveBlankPagesSetting() {
  constexpr const char* kUnset = "\x01";
  for (const std::string& file : {base::UserSetupIniIn(HomeFolder()), ProgramFolder() + "/Setup.ini"}) {
    const std::string value = inifiles::GetPrivateProfileString("OcrProgram", "RemoveBlankPages", kUnset, 16, file);
    if (value != kUnset) return base::Trim(value) == "1";
  }
  return false;
}

}  // namespace folvex::ocr_program
