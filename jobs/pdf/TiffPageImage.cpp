// A TIFF page as a PDF image: compressed data carried over where PDF has the same
// filter, every other page decoded and compressed with Flate.
#include <cstdint>
#include <new>
#include <vector>

#include "jobs/pdf/JpegStream.h"
#include "jobs/pdf/PageImages.h"
#include "jobs/pdf/PdfError.h"

namespace folvex {

namespace {

// Pages larger than this are refused rather than risking the memory of a whole-page decode.
constexpr uint64_t kMostPixels = uint64_t{1} << 29;

// The page's TIFF tags as read once by ReadLayout. Each field defaults to the value libtiff
// assumes when its tag is absent.
struct Layout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 1;
  uint16_t samples = 1;
  uint16_t photometric = 0;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t predictor = 1;
  uint16_t extraSamples = 0;
  bool tiled = false;
  // Holds the tile count for a tiled page.
  uint32_t strips = 0;
  double xDpi = 72;
  double yDpi = 72;

  // The carry-over paths read only raw strip 0, so they need the whole page in that one strip, as
  // interleaved samples without alpha.
  bool OneContiguousStrip() const {
    return !tiled && strips == 1 && planar == PLANARCONFIG_CONTIG && extraSamples == 0;
  }
  bool Grey() const {
    return samples == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  }
  bool Rgb() const { return samples == 3 && photometric == PHOTOMETRIC_RGB; }
  // Only meaningful after Grey() or Rgb() has held: any count other than 1 is named RGB.
  std::string ColorSpace() const { return samples == 1 ? "/DeviceGray" : "/DeviceRGB"; }
  // Grey pages that store white as 0 are drawn with the samples inverted.
  std::string Decode() const { return photometric == PHOTOMETRIC_MINISWHITE ? "/Decode[1 0]" : ""; }
};

void ReadResolution(TIFF* tif, Layout& page) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Without a unit, or without a positive X resolution, the 72 dpi defaults stay. A missing Y
  // resolution takes X.
  if (unit == RESUNIT_NONE || !TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !(x > 0)) return;
  if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) || !(y > 0)) y = x;
  // Centimetre values are per cm, so for example 118.11 per cm becomes about 300 dpi.
  const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
  page.xDpi = x * perInch;
  page.yDpi = y * perInch;
}

Layout ReadLayout(TiffFile& file) {
  TIFF* tif = file.get();
  Layout page;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height) ||
      page.width == 0 || page.height == 0)
    file.Fail("damaged page in " + file.path(), "no image size");
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &page.fillOrder);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &page.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &page.predictor);
  uint16_t* extraTypes = nullptr;
  // The extra-samples tag yields a count and a type array; only the count is kept.
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &page.extraSamples, &extraTypes);
  // Without the tag, one sample is taken as MinIsWhite and more as RGB.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric))
    page.photometric = page.samples == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB;
  page.tiled = TIFFIsTiled(tif) != 0;
  page.strips = page.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  ReadResolution(tif, page);
  return page;
}

PdfImage Started(const Layout& page) {
  PdfImage image;
  image.width = static_cast<int>(page.width);
  image.height = static_cast<int>(page.height);
  image.xDpi = page.xDpi;
  image.yDpi = page.yDpi;
  return image;
}

std::string ReadRawStrip(TiffFile& file) {
  // Always strip 0: callers use this only for pages held in one strip.
  const tmsize_t size = TIFFRawStripSize(file.get(), 0);
  if (size <= 0) file.Fail("damaged page in " + file.path(), "no page data");
  std::string data(static_cast<size_t>(size), '\0');
  if (TIFFReadRawStrip(file.get(), 0, data.data(), size) != size)
    file.Fail("damaged page in " + file.path(), "page data cut short");
  return data;
}

// Group 4 data is not decoded (a decode would cost several times the copy): a page whose
// data cannot be read whole fails, noise inside the data goes into the PDF as it is.
PdfImage FaxImage(TiffFile& file, const Layout& page) {
  PdfImage image = Started(page);
  image.data = ReadRawStrip(file);
  // PDF reads fax bits most significant first, so pages stored lowest bit first are reversed in
  // place.
  if (page.fillOrder == FILLORDER_LSB2MSB)
    TIFFReverseBits(reinterpret_cast<uint8_t*>(image.data.data()), static_cast<tmsize_t>(image.data.size()));
  const std::string columns = std::to_string(page.width), rows = std::to_string(page.height);
  // In CCITTFaxDecode, K -1 selects Group 4. MinIsBlack pages set BlackIs1, and MinIsWhite pages
  // keep the PDF default.
  image.keys = ImageKeys(image.width, image.height, "/DeviceGray", 1) +
               "/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns " + columns + "/Rows " + rows +
               (page.photometric == PHOTOMETRIC_MINISBLACK ? "/BlackIs1 true" : "") + ">>";
  return image;
}

// The JPEG stream of the page, or empty when it is not one stream of the page's shape.
std::string WholeJpegStream(TiffFile& file, const Layout& page) {
  std::string stream = ReadRawStrip(file);
  uint32_t tablesSize = 0;
  const char* tables = nullptr;
  // Abbreviated streams keep their tables in the JPEGTABLES tag. A table block of 4 bytes or fewer
  // holds no more than start and end markers, so it is not merged.
  if (TIFFGetField(file.get(), TIFFTAG_JPEGTABLES, &tablesSize, &tables) && tablesSize > 4)
    stream = WithJpegTables(std::string(tables, tablesSize), stream);
  const JpegFrame frame = ReadJpegFrame(stream, "damaged page in " + file.path());
  // A stream whose frame disagrees with the tags (for example 1 component on a 3-sample page) is
  // not used. The caller then falls through to the decoding paths.
  const bool same = frame.width == int(page.width) && frame.height == int(page.height) &&
                    frame.components == page.samples;
  return same ? stream : std::string();
}

bool FlateCarriesOver(const Layout& page) {
  // TIFF Deflate data is a zlib stream, as FlateDecode reads it, so the bytes pass through
  // unchanged.
  const bool deflate = page.compression == COMPRESSION_ADOBE_DEFLATE || page.compression == COMPRESSION_DEFLATE;
  // TIFF's horizontal predictor on 8-bit samples matches PDF Predictor 2. Other bit depths with a
  // predictor are decoded instead.
  const bool predictorOk = page.predictor == PREDICTOR_NONE || (page.predictor == PREDICTOR_HORIZONTAL && page.bits == 8);
  return deflate && page.OneContiguousStrip() && page.fillOrder == FILLORDER_MSB2LSB && predictorOk &&
         (page.bits == 8 || (page.bits == 1 && page.samples == 1)) && (page.Grey() || page.Rgb());
}

PdfImage FlateImage(TiffFile& file, const Layout& page) {
  PdfImage image = Started(page);
  image.data = ReadRawStrip(file);
  image.keys = ImageKeys(image.width, image.height, page.ColorSpace(), page.bits) + page.Decode() + "/Filter/FlateDecode";
  if (page.predictor == PREDICTOR_HORIZONTAL)
    image.keys += "/DecodeParms<</Predictor 2/Colors " + std::to_string(page.samples) +
                  "/BitsPerComponent 8/Columns " + std::to_string(page.width) + ">>";
  return image;
}

// Pages that libtiff decodes row by row into 1-bit or 8-bit grey or RGB samples.
bool DecodesByRow(TiffFile& file, Layout& page) {
  if (page.tiled || page.planar != PLANARCONFIG_CONTIG || page.extraSamples != 0) return false;
  // For YCbCr JPEG data, libtiff is asked to convert to RGB, and the layout is updated to match,
  // so ColorSpace() and Decode() describe the decoded rows.
  if (page.compression == COMPRESSION_JPEG && page.samples == 3 && page.photometric == PHOTOMETRIC_YCBCR) {
    if (!TIFFSetField(file.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return false;
    page.photometric = PHOTOMETRIC_RGB;
  }
  return (page.bits == 8 || (page.bits == 1 && page.samples == 1)) && (page.Grey() || page.Rgb());
}

PdfImage DecodedRowsImage(TiffFile& file, const Layout& page) {
  PdfImage image = Started(page);
  image.keys = ImageKeys(image.width, image.height, page.ColorSpace(), page.bits) + page.Decode() + "/Filter/FlateDecode";
  // One scanline's bytes, reused for every row.
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(file.get())));
  FlateImageData flate(image.data);
  // Earlier messages are drained, so that only those raised by this decode count as damage
  // afterwards.
  file.TakeError();
  file.TakeWarning();
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(file.get(), row.data(), y, 0) < 0) file.Fail("damaged page in " + file.path(), "bad row data");
    // Each decoded row goes to the Flate writer bound to image.data; Finish ends the stream after
    // the last row.
    flate.Write(row.data(), row.size());
  }
  flate.Finish();
  // The decoders' warnings (rows of the wrong length, data ending early) are damage too.
  std::string error = file.TakeError();
  // An error is preferred; a warning alone also rejects the page.
  if (error.empty()) error = file.TakeWarning();
  if (!error.empty()) throw PdfError("damaged page in " + file.path() + ": " + error);
  return image;
}

// Any other page libtiff can read (palettes, 16 bits, CMYK, tiles, separate planes) as RGB.
PdfImage RgbaImage(TiffFile& file, const Layout& page) {
  char reason[1024] = "";
  // libtiff fills reason when it cannot turn the page into RGBA.
  if (!TIFFRGBAImageOK(file.get(), reason))
    throw PdfError("unsupported page in " + file.path() + ": " + std::string(reason));
  // The product is formed in 64 bits so it cannot wrap. At 4 bytes per pixel, the 2^29 limit caps
  // the raster at 2 GiB.
  if (uint64_t{page.width} * page.height > kMostPixels) throw PdfError("page too large in " + file.path());
  std::vector<uint32_t> raster;
  try {
    raster.resize(size_t{page.width} * page.height);
  } catch (const std::bad_alloc&) {
    throw PdfError("page too large in " + file.path());
  }
  file.TakeError();
  // Rows come back top row first, whatever the file's orientation tag. The last argument stops the
  // read at the first error.
  if (!TIFFReadRGBAImageOriented(file.get(), page.width, page.height, raster.data(), ORIENTATION_TOPLEFT, 1))
    file.Fail("damaged page in " + file.path(), "bad image data");
  PdfImage image = Started(page);
  image.keys = ImageKeys(image.width, image.height, "/DeviceRGB", 8) + "/Filter/FlateDecode";
  // Alpha is dropped: 3 bytes per pixel, so a page 2000 pixels wide gives rows of 6000 bytes.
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

}  // namespace

PdfImage ReadTiffPageImage(TiffFile& file) {
  Layout page = ReadLayout(file);
  // Paths are tried cheapest first: Group 4 copied, whole JPEG copied, Deflate copied, decoded by
  // rows, and finally decoded by libtiff's RGBA reader.
  if (page.compression == COMPRESSION_CCITTFAX4 && page.bits == 1 && page.Grey() && page.OneContiguousStrip())
    return FaxImage(file, page);
  if (page.compression == COMPRESSION_JPEG && page.bits == 8 && page.OneContiguousStrip() &&
      (page.Grey() || (page.samples == 3 && (page.photometric == PHOTOMETRIC_YCBCR || page.Rgb())))) {
    if (std::string stream = WholeJpegStream(file, page); !stream.empty()) {
      PdfImage image = Started(page);
      image.data = std::move(stream);
      // libtiff writes no Adobe marker: an RGB stream must be marked as not transformed.
      image.keys = ImageKeys(image.width, image.height, page.ColorSpace(), 8) + page.Decode() + "/Filter/DCTDecode" +
                   (page.Rgb() ? "/DecodeParms<</ColorTransform 0>>" : "");
      return image;
    }
  }
  if (FlateCarriesOver(page)) return FlateImage(file, page);
  // Must follow the carry-over checks: it may switch the JPEG colour mode and rewrite
  // page.photometric.
  if (DecodesByRow(file, page)) return DecodedRowsImage(file, page);
  return RgbaImage(file, page);
}

}  // namespace folvex
