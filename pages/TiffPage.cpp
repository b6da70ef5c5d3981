/*
 * Builds the field list of a page bound for a TIFF file, with its one compressed strip. Each
 * setter first removes any field with the same tag and then appends the new one, so a tag appears
 * at most once and fields stay in the order they were last set. JpegAsTiffPage fills such a page
 * from the facts of a baseline JPEG stream and keeps the stream unchanged as the strip.
 */
#include "pages/TiffPage.h"

#include <tiff.h>

#include <algorithm>
#include <cmath>

namespace folvex::pages {

// Undefined fields count bytes and rationals count pairs, so the twelve numbers of
// ReferenceBlackWhite give 6.
uint32_t TiffField::Count() const {
  if (type == kTiffUndefined) return static_cast<uint32_t>(bytes.size());
  if (type == kTiffRational) return static_cast<uint32_t>(numbers.size() / 2);
  return static_cast<uint32_t>(numbers.size());
}

void TiffPage::Set(uint16_t tag, uint16_t type, std::vector<uint32_t> numbers) {
  std::erase_if(fields, [tag](const TiffField& f) { return f.tag == tag; });
  fields.push_back(TiffField{tag, type, std::move(numbers), {}});
}

void TiffPage::SetRational(uint16_t tag, double value) {
  // A value within 1e-4 of a whole number becomes n/1, so 300.00003 becomes 300/1. Any other value
  // goes in thousandths: 72.5 becomes 72500/1000.
  const double whole = std::round(value);
  if (std::fabs(value - whole) < 1e-4)
    Set(tag, kTiffRational, {static_cast<uint32_t>(whole), 1});
  else
    Set(tag, kTiffRational, {static_cast<uint32_t>(std::lround(value * 1000)), 1000});
}

void TiffPage::SetBytes(uint16_t tag, std::string bytes) {
  std::erase_if(fields, [tag](const TiffField& f) { return f.tag == tag; });
  fields.push_back(TiffField{tag, kTiffUndefined, {}, std::move(bytes)});
}

uint32_t TiffPage::Number(uint16_t tag, uint32_t fallback) const {
  const auto it = std::find_if(fields.begin(), fields.end(), [tag](const TiffField& f) { return f.tag == tag; });
  // A field with no numbers, such as a byte field, also gives the fallback.
  return it == fields.end() || it->numbers.empty() ? fallback : it->numbers[0];
}

std::optional<TiffPage> JpegAsTiffPage(const JpegFacts& facts, std::string stream) {
  const bool grey = facts.components == 1;
  // Refuses progressive or other non-baseline streams. It also refuses a stream that is neither
  // one component nor YCbCr, such as one of four components.
  if (!facts.baseline || (!grey && !facts.yCbCr)) return std::nullopt;
  TiffPage page;
  const uint32_t samples = grey ? 1 : 3;
  page.Set(TIFFTAG_IMAGEWIDTH, kTiffLong, {static_cast<uint32_t>(facts.width)});
  page.Set(TIFFTAG_IMAGELENGTH, kTiffLong, {static_cast<uint32_t>(facts.height)});
  page.Set(TIFFTAG_BITSPERSAMPLE, kTiffShort, std::vector<uint32_t>(samples, 8));
  page.Set(TIFFTAG_COMPRESSION, kTiffShort, {COMPRESSION_JPEG});
  page.Set(TIFFTAG_PHOTOMETRIC, kTiffShort, {static_cast<uint32_t>(grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR)});
  page.Set(TIFFTAG_SAMPLESPERPIXEL, kTiffShort, {samples});
  page.Set(TIFFTAG_ROWSPERSTRIP, kTiffLong, {static_cast<uint32_t>(facts.height)});
  page.Set(TIFFTAG_PLANARCONFIG, kTiffShort, {PLANARCONFIG_CONTIG});
  if (facts.dpi.Known()) {
    page.SetRational(TIFFTAG_XRESOLUTION, facts.dpi.x);
    page.SetRational(TIFFTAG_YRESOLUTION, facts.dpi.y);
    page.Set(TIFFTAG_RESOLUTIONUNIT, kTiffShort, {facts.dpi.unit});
  }
  if (!grey) {
    page.Set(TIFFTAG_YCBCRSUBSAMPLING, kTiffShort,
             {static_cast<uint32_t>(facts.hSampling), static_cast<uint32_t>(facts.vSampling)});
    // JFIF's full-range YCbCr.
    page.Set(TIFFTAG_REFERENCEBLACKWHITE, kTiffRational, {0, 1, 255, 1, 128, 1, 255, 1, 128, 1, 255, 1});
  }
  page.strip = std::move(stream);
  return page;
}

}  // namespace folvex::pages
