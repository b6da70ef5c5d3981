#include "ocr_program/PageTrim.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <regex>
#include <stdexcept>

namespace folvex::ocr_program {

namespace {

constexpr double kLetterHeightInches = 11.0;
// Grey values below this are the scanner's backing, not paper.
constexpr int kDarkBelow = 80;
// A row or column of the backing is dark almost everywhere (dust on it shows light).
constexpr double kDarkShare = 0.95;
// A band narrower than this (in inches) is the sheet's own edge or a scanner's line.
constexpr double kLeastBandInches = 0.02;

struct NumaDeleter {
  void operator()(Numa* numa) const { numaDestroy(&numa); }
};
using NumaPtr = std::unique_ptr<Numa, NumaDeleter>;

// How many of the counts from one end are "dark" (at least share of length), walking
// inwards from the front (or the back) until the first that is not.
int DarkRun(Numa* counts, int length, bool fromBack) {
  const int n = numaGetCount(counts);
  int run = 0;
  for (int i = 0; i < n; ++i) {
    int count = 0;
    numaGetIValue(counts, fromBack ? n - 1 - i : i, &count);
    if (count < kDarkShare * length) break;
    ++run;
  }
  return run;
}

std::optional<PixelBox> SheetBox(Pix* raster) {
  const PixPtr mask = InkOf(raster, kDarkBelow);
  const int width = pixGetWidth(raster), height = pixGetHeight(raster);
  const int leastBand = std::max(1, static_cast<int>(kLeastBandInches * std::max(1, pixGetXRes(raster))));
  const auto band = [&](int run) { return run >= leastBand ? run : 0; };
  // Bands beside the sheet are dark from top to bottom; then, between them, the bands
  // above and below it are dark from side to side.
  const NumaPtr columns(pixCountByColumn(mask.get(), nullptr));
  if (!columns) throw std::runtime_error("the page cannot be measured: not enough memory");
  const int left = band(DarkRun(columns.get(), height, false));
  const int right = band(DarkRun(columns.get(), height, true));
  if (left + right >= width) return std::nullopt;  // dark all over: no sheet to find
  BoxPtr between(boxCreate(left, 0, width - left - right, height));
  const NumaPtr rows(pixCountByRow(mask.get(), between.get()));
  if (!rows) throw std::runtime_error("the page cannot be measured: not enough memory");
  const int top = band(DarkRun(rows.get(), width - left - right, false));
  const int bottom = band(DarkRun(rows.get(), width - left - right, true));
  if (top + bottom >= height) return std::nullopt;
  if (left + right + top + bottom == 0) return std::nullopt;
  return PixelBox{left, top, width - left - right, height - top - bottom};
}

bool Contains(const std::string& keys, const char* key) { return keys.find(key) != std::string::npos; }

// The image keys with the new size.
std::string Resized(const std::string& keys, int width, int height) {
  std::string resized = std::regex_replace(keys, std::regex("/Width \\d+"), "/Width " + std::to_string(width));
  return std::regex_replace(resized, std::regex("/Height \\d+"), "/Height " + std::to_string(height));
}

// The raster's pixels (1 = black) coded again as Group 4 data.
void CodeGroup4(Pix* bits, pdf::PdfImage& image) {
  L_COMP_DATA* coded = nullptr;
  if (pixGenerateCIData(bits, L_G4_ENCODE, 0, 0, &coded) != 0 || !coded)
    throw std::runtime_error("the cut page cannot be coded as Group 4");
  image.data.assign(reinterpret_cast<const char*>(coded->datacomp), coded->nbytescomp);
  const bool blackIsOne = coded->minisblack != 0;
  l_CIDataDestroy(&coded);
  image.width = pixGetWidth(bits);
  image.height = pixGetHeight(bits);
  image.keys = pdf::ImageKeys(image.width, image.height, "/DeviceGray", 1) +
               "/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns " + std::to_string(image.width) + "/Rows " +
               std::to_string(image.height) + (blackIsOne ? "/BlackIs1 true" : "") + ">>";
}

}  // namespace

Trimming TrimmingOf(const std::string& ticketWord) {
  if (ticketWord == "AutoTrimON") return Trimming::kLegalToLetter;
  if (ticketWord == "TrimToSizeON") return Trimming::kToSheet;
  return Trimming::kNone;
}

std::optional<PixelBox> TrimBox(Trimming trimming, Pix* raster) {
  switch (trimming) {
    case Trimming::kNone:
      return std::nullopt;
    case Trimming::kLegalToLetter: {
      const int letter = static_cast<int>(std::lround(kLetterHeightInches * std::max(1, pixGetYRes(raster))));
      if (pixGetHeight(raster) <= letter) return std::nullopt;
      return PixelBox{0, 0, pixGetWidth(raster), letter};
    }
    case Trimming::kToSheet:
      return SheetBox(raster);
  }
  return std::nullopt;
}

void TrimPage(const PixelBox& wanted, pdf::PdfImage& image, PixPtr& raster) {
  PixelBox box = wanted;
  const bool group4 = Contains(image.keys, "/CCITTFaxDecode") && pixGetDepth(raster.get()) == 1;
  const bool jpeg = Contains(image.keys, "/DCTDecode");
  if (!group4 && !jpeg) return;
  if (jpeg) {
    // The cut's top left goes out to the block grid; its far edges stay where wanted.
    const PixelBox block = JpegBlockSize(image.data);
    const int left = box.left / block.width * block.width, top = box.top / block.height * block.height;
    box = {left, top, box.width + box.left - left, box.height + box.top - top};
    image.data = CropJpegLosslessly(image.data, box);
    image.keys = Resized(image.keys, box.width, box.height);
    image.width = box.width;
    image.height = box.height;
  }
  BoxPtr clip(boxCreate(box.left, box.top, box.width, box.height));
  PixPtr cut(pixClipRectangle(raster.get(), clip.get(), nullptr));
  if (!cut) throw std::runtime_error("the page cannot be cut: not enough memory");
  if (group4) CodeGroup4(cut.get(), image);
  raster = std::move(cut);
}

}  // namespace folvex::ocr_program
