#pragma once
// The layout of the current page of a TIFF file, as its fields state it, and its image
// data when it is one strip.
#include <tiffio.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/PageLayout.h"
#include "pages/TiffHandle.h"
#include "pages/TiffPage.h"

namespace folvex::pages {

struct TiffLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitsPerSample = 1;
  uint16_t samplesPerPixel = 1;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t predictor = PREDICTOR_NONE;  // LZW and Deflate pages only
  uint16_t extraSamples = 0;
  bool tiled = false;
  uint32_t strips = 0;  // tiles, for a tiled page
  uint32_t rowsPerStrip = 0;
  bool hasT4Options = false, hasT6Options = false;
  uint32_t t4Options = 0, t6Options = 0;
  // Not Known() when the page states none. A page that states only its X resolution
  // has square pixels: Y is taken to be X.
  Resolution dpi;
  uint16_t ycbcrH = 2, ycbcrV = 2;  // YCbCr pages
  std::array<float, 6> referenceBlackWhite{};
  bool hasReferenceBlackWhite = false;
  std::string jpegTables;                         // JPEG pages
  std::array<std::vector<uint16_t>, 3> colorMap;  // red, green, blue; palette pages

  bool ContiguousStrips() const { return !tiled && planar == PLANARCONFIG_CONTIG && extraSamples == 0; }
  bool OneContiguousStrip() const { return ContiguousStrips() && strips == 1; }
  bool Grey() const {
    return samplesPerPixel == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  }
  bool Rgb() const { return samplesPerPixel == 3 && photometric == PHOTOMETRIC_RGB; }
  // The bytes of one decoded row of samples, all samples of a pixel together.
  uint64_t BytesPerRow() const { return (uint64_t{width} * samplesPerPixel * bitsPerSample + 7) / 8; }
  // The bytes of the whole decoded page.
  uint64_t DecodedBytes() const { return BytesPerRow() * height; }
};

// Reads the current page's layout. Throws a kContent PageError (naming the handle's
// path) when the page has no size, or a palette page has no palette.
TiffLayout ReadTiffLayout(TiffHandle& file);

// The page's one strip as its file holds it, made whole: the high bit first whatever
// the file's bit order, and a JPEG strip that leans on JPEGTables with the tables put in.
// Throws a kContent PageError when it is missing, larger than the file, or cut short;
// its stated size is checked against the file before any memory is taken for it.
std::string ReadWholeStrip(TiffHandle& file, const TiffLayout& page);

// Every strip of the page as its file holds it, the high bit first (tables not put in).
// Throws as ReadWholeStrip does.
std::vector<std::string> ReadRawStrips(TiffHandle& file, const TiffLayout& page);

// Throws a kContent PageError when a strip (or tile) of the page is stated to lie past
// the end of the file, as a damaged file's sizes can claim.
void CheckStripsWithinFile(TiffHandle& file, const TiffLayout& page);

// Throws a kContent PageError unless the page's data decodes whole: Group 4 bilevel
// strips are walked code by code (WalkFaxStrip), stricter than libtiff's decoder, which
// lets rows run past their width; any other page must give every row through libtiff's
// decoder without an error or a warning (data that ends early, rows of the wrong length),
// decoded row by row: memory stays one row.
void CheckStripDecodes(TiffHandle& file, const TiffLayout& page);

// Throws a kContent PageError naming path unless the zlib stream inflates to at least
// expected bytes without an error. Counts the bytes only.
void CheckInflatesTo(const std::string& stream, uint64_t expected, const std::string& path);

// The page as it goes into another TIFF file: its fields and its strip (made whole, as
// ReadWholeStrip gives it).
TiffPage TiffPageOf(const TiffLayout& layout, std::string strip);

}  // namespace folvex::pages
