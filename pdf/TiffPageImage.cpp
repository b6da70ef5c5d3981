// A TIFF page as a PDF image: compressed data carried over where PDF has the same
// filter, every other page decoded and compressed with Flate.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "pdf/PageImages.h"
#include "pdf/PdfError.h"
#include "pages/JpegDecoder.h"
#include "pages/JpegStrips.h"
#include "pages/TiffLayout.h"

namespace folvex::pdf {

namespace {

// Pages larger than this are refused rather than risking the memory of a whole-page decode.
constexpr uint64_t kMostPixels = uint64_t{1} << 29;
// No scanned page comes near these: a side of 2^18 pixels is 218 inches at 1200 dpi, and
// 2^30 samples are a 1200 dpi A3 colour page five times over. A page beyond them has a
// damaged size, and one a reader could not draw.
constexpr uint32_t kMostSide = uint32_t{1} << 18;
constexpr uint64_t kMostSamples = uint64_t{1} << 30;

using pages::TiffHandle;
using Layout = pages::TiffLayout;

std::atomic<long> pagesDecoded{0};

void CountDecode() { pagesDecoded.fetch_add(1, std::memory_order_relaxed); }

std::string ColorSpace(const Layout& page) { return page.samplesPerPixel == 1 ? "/DeviceGray" : "/DeviceRGB"; }
// Grey pages that store white as 0 are drawn with the samples inverted.
std::string DecodeKey(const Layout& page) { return page.photometric == PHOTOMETRIC_MINISWHITE ? "/Decode[1 0]" : ""; }

PdfImage Started(const Layout& page) {
  PdfImage image;
  image.width = static_cast<int>(page.width);
  image.height = static_cast<int>(page.height);
  // A page without a resolution in inches or centimetres is drawn at 72 dpi.
  if (page.dpi.XDpi() > 0) {
    image.xDpi = page.dpi.XDpi();
    image.yDpi = page.dpi.YDpi();
  }
  return image;
}

// Strips of fewer rows are decoded and stored with Flate instead: each strip passed
// through is an image of its own (about 200 bytes in the PDF) whose codes start afresh,
// so the short strips other programs write (25 rows) would make a PDF several times the
// size of the page's pixels stored with Flate.
constexpr uint32_t kFewestRowsOfAStripPassedThrough = 256;

// Group 4 pages in one strip or in strips of many rows, each strip coded on its own (its
// first row against a white row above it), as TIFF codes them.
bool PassesFaxThrough(const Layout& page) {
  return page.compression == COMPRESSION_CCITTFAX4 && page.bitsPerSample == 1 && page.Grey() &&
         page.ContiguousStrips() && page.rowsPerStrip > 0 &&
         (page.strips == 1 || (page.strips > 1 && page.rowsPerStrip >= kFewestRowsOfAStripPassedThrough));
}

std::string FaxKeys(const Layout& page, uint32_t rows) {
  return ImageKeys(static_cast<int>(page.width), static_cast<int>(rows), "/DeviceGray", 1) +
         "/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns " + std::to_string(page.width) + "/Rows " +
         std::to_string(rows) + (page.photometric == PHOTOMETRIC_MINISBLACK ? "/BlackIs1 true" : "") + ">>";
}

// Group 4 data goes into the PDF as stored, once a walk of its codes has found every row
// whole (no pixels kept, no re-encode): data that a reader could not draw as the page
// fails that check, made here or by the caller. A page of several strips becomes one
// image a strip: a strip's codes start afresh, so strips cannot be joined into one image
// without coding their first rows again.
PdfImage FaxImage(TiffHandle& file, const Layout& page, DecodeCheck check) {
  PdfImage image = Started(page);
  if (page.strips == 1) {
    image.data = pages::ReadWholeStrip(file, page);
    image.keys = FaxKeys(page, page.height);
  } else {
    std::vector<std::string> strips = pages::ReadRawStrips(file, page);
    uint32_t rowsLeft = page.height;
    for (std::string& data : strips) {
      if (rowsLeft == 0) break;  // strips past the page's rows are not drawn
      const uint32_t rows = std::min(page.rowsPerStrip, rowsLeft);
      image.strips.push_back({static_cast<int>(rows), FaxKeys(page, rows), std::move(data)});
      rowsLeft -= rows;
    }
  }
  if (check == DecodeCheck::kNow) {
    CountDecode();
    pages::CheckStripDecodes(file, page);
  }
  return image;
}

// The JPEG stream checked against the page: empty when it is not of the page's shape.
std::string OfPageShape(TiffHandle& file, const Layout& page, std::string stream) {
  pages::JpegFacts frame;
  std::string error;
  if (!pages::ReadJpegFacts(stream, frame, error)) throw PdfError("damaged page in " + file.path() + ": " + error);
  if (!pages::JpegStreamEnds(stream))
    throw PdfError("damaged page in " + file.path() + ": JPEG stream cut short (no end marker)");
  const bool same =
      frame.width == int(page.width) && frame.height == int(page.height) && frame.components == page.samplesPerPixel;
  if (!same) stream.clear();
  return stream;
}

// The page's JPEG data as one stream: its one strip, or its strips joined as the restart
// intervals of one stream. Empty when they are not one stream of the page's shape.
std::string WholeJpegStream(TiffHandle& file, const Layout& page) {
  if (page.strips == 1) return OfPageShape(file, page, pages::ReadWholeStrip(file, page));
  std::string why;
  std::string joined = pages::JoinJpegStrips({page.width, page.height, page.rowsPerStrip, page.jpegTables},
                                             pages::ReadRawStrips(file, page), why);
  return joined.empty() ? joined : OfPageShape(file, page, std::move(joined));
}

bool FlateCarriesOver(const Layout& page) {
  const bool deflate = page.compression == COMPRESSION_ADOBE_DEFLATE || page.compression == COMPRESSION_DEFLATE;
  const bool predictorOk =
      page.predictor == PREDICTOR_NONE || (page.predictor == PREDICTOR_HORIZONTAL && page.bitsPerSample == 8);
  return deflate && page.OneContiguousStrip() && page.fillOrder == FILLORDER_MSB2LSB && predictorOk &&
         (page.bitsPerSample == 8 || (page.bitsPerSample == 1 && page.samplesPerPixel == 1)) &&
         (page.Grey() || page.Rgb());
}

// Deflate data goes into the PDF as stored once it is known to inflate to the whole page.
PdfImage FlateImage(TiffHandle& file, const Layout& page) {
  PdfImage image = Started(page);
  image.data = pages::ReadWholeStrip(file, page);
  CountDecode();
  pages::CheckInflatesTo(image.data, page.DecodedBytes(), file.path());
  image.keys = ImageKeys(image.width, image.height, ColorSpace(page), page.bitsPerSample) + DecodeKey(page) +
               "/Filter/FlateDecode";
  if (page.predictor == PREDICTOR_HORIZONTAL)
    image.keys += "/DecodeParms<</Predictor 2/Colors " + std::to_string(page.samplesPerPixel) +
                  "/BitsPerComponent 8/Columns " + std::to_string(page.width) + ">>";
  return image;
}

// Pages that libtiff decodes row by row into 1-bit or 8-bit grey or RGB samples.
bool DecodesByRow(TiffHandle& file, Layout& page) {
  if (page.tiled || page.planar != PLANARCONFIG_CONTIG || page.extraSamples != 0) return false;
  if (page.compression == COMPRESSION_JPEG && page.samplesPerPixel == 3 && page.photometric == PHOTOMETRIC_YCBCR) {
    if (!TIFFSetField(file.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return false;
    page.photometric = PHOTOMETRIC_RGB;
  }
  return (page.bitsPerSample == 8 || (page.bitsPerSample == 1 && page.samplesPerPixel == 1)) &&
         (page.Grey() || page.Rgb());
}

PdfImage DecodedRowsImage(TiffHandle& file, const Layout& page) {
  CountDecode();
  PdfImage image = Started(page);
  image.keys = ImageKeys(image.width, image.height, ColorSpace(page), page.bitsPerSample) + DecodeKey(page) +
               "/Filter/FlateDecode";
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(file.get())));
  FlateImageData flate(image.data);
  file.TakeError();
  file.TakeWarning();
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(file.get(), row.data(), y, 0) < 0) file.Fail("damaged page in " + file.path(), "bad row data");
    flate.Write(row.data(), row.size());
  }
  flate.Finish();
  // The decoders' warnings (rows of the wrong length, data ending early) are damage too.
  std::string error = file.TakeError();
  if (error.empty()) error = file.TakeWarning();
  if (!error.empty()) throw PdfError("damaged page in " + file.path() + ": " + error);
  return image;
}

// Any other page libtiff can read (palettes, 16 bits, CMYK, tiles, separate planes) as RGB.
PdfImage RgbaImage(TiffHandle& file, const Layout& page) {
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(file.get(), reason))
    throw PdfError("unsupported page in " + file.path() + ": " + std::string(reason));
  if (uint64_t{page.width} * page.height > kMostPixels) throw PdfError("page too large in " + file.path());
  CountDecode();
  std::vector<uint32_t> raster;
  try {
    raster.resize(size_t{page.width} * page.height);
  } catch (const std::bad_alloc&) {
    throw PdfError("page too large in " + file.path());
  }
  file.TakeError();
  if (!TIFFReadRGBAImageOriented(file.get(), page.width, page.height, raster.data(), ORIENTATION_TOPLEFT, 1))
    file.Fail("damaged page in " + file.path(), "bad image data");
  PdfImage image = Started(page);
  image.keys = ImageKeys(image.width, image.height, "/DeviceRGB", 8) + "/Filter/FlateDecode";
  std::vector<uint8_t> row(size_t{page.width} * 3);
  FlateImageData flate(image.data);
  for (uint32_t y = 0; y < page.height; ++y) {
    const uint32_t* pixel = raster.data() + size_t{y} * page.width;
    for (uint32_t x = 0; x < page.width; ++x) {
      row[3 * x] = static_cast<uint8_t>(TIFFGetR(pixel[x]));
      row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(pixel[x]));
      row[3 * x + 2] = static_cast<uint8_t>(TIFFGetB(pixel[x]));
    }
    flate.Write(row.data(), row.size());
  }
  flate.Finish();
  return image;
}

// Sizes are checked before any data is read: a damaged size must not decide how much
// memory or time a page takes.
void CheckSizes(TiffHandle& file, const Layout& page) {
  if (page.width > kMostSide || page.height > kMostSide ||
      uint64_t{page.width} * page.height * page.samplesPerPixel > kMostSamples)
    throw PdfError("damaged page in " + file.path() + ": a page of " + std::to_string(page.width) + " x " +
                   std::to_string(page.height) + " pixels is past any scanned page");
  pages::CheckStripsWithinFile(file, page);
}

PdfImage ReadPage(TiffHandle& file, DecodeCheck check, bool* checkLeft) {
  Layout page = pages::ReadTiffLayout(file);
  CheckSizes(file, page);
  if (PassesFaxThrough(page)) {
    if (checkLeft) *checkLeft = check == DecodeCheck::kByCaller;
    return FaxImage(file, page, check);
  }
  if (page.compression == COMPRESSION_JPEG && page.bitsPerSample == 8 && page.ContiguousStrips() &&
      (page.Grey() || (page.samplesPerPixel == 3 && (page.photometric == PHOTOMETRIC_YCBCR || page.Rgb())))) {
    if (std::string stream = WholeJpegStream(file, page); !stream.empty()) {
      PdfImage image = Started(page);
      image.data = std::move(stream);
      // libtiff writes no Adobe marker: an RGB stream must be marked as not transformed.
      image.keys = ImageKeys(image.width, image.height, ColorSpace(page), 8) + DecodeKey(page) + "/Filter/DCTDecode" +
                   (page.Rgb() ? "/DecodeParms<</ColorTransform 0>>" : "");
      return image;
    }
  }
  if (FlateCarriesOver(page)) return FlateImage(file, page);
  if (DecodesByRow(file, page)) return DecodedRowsImage(file, page);
  return RgbaImage(file, page);
}

}  // namespace

PdfImage ReadTiffPageImage(TiffHandle& file, DecodeCheck check, bool* checkLeft) {
  if (checkLeft) *checkLeft = false;
  return WithPdfErrors([&] { return ReadPage(file, check, checkLeft); });
}

void CheckTiffPageDecodes(TiffHandle& file) {
  WithPdfErrors([&] {
    const Layout page = pages::ReadTiffLayout(file);
    CheckSizes(file, page);
    if (!PassesFaxThrough(page)) return;
    CountDecode();
    pages::CheckStripDecodes(file, page);
  });
}

long PagesDecodedSoFar() { return pagesDecoded.load(std::memory_order_relaxed); }

}  // namespace folvex::pdf
