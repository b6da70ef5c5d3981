/*
 * Reads the fields of a TIFF handle's current page into a TiffLayout, then works from that layout
 * on the same handle. It reads strips raw after checking each strip's stated offset and size
 * against the file size, so no memory is taken first. It flips the bits to high-bit-first, and
 * puts JPEG tables back into a single strip. The decode checks either walk Group 4 strips code by
 * code or pull every row through libtiff, turning an error or warning caught by the handle into a
 * content error. CheckInflatesTo only counts a zlib stream's output, and TiffPageOf turns a layout
 * and one whole strip into a new one-strip page.
 */
#include "pages/TiffLayout.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "pages/FaxWalk.h"
#include "pages/JpegDecoder.h"
#include "pages/PageError.h"

namespace folvex::pages {

namespace {

// page.dpi stays not Known() when X is absent or not above zero; the negated test also rejects
// NaN. A missing or non-positive Y takes X's value, so X 300 with Y 0 gives 300 by 300.
void ReadResolution(TIFF* tif, TiffLayout& page) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !(x > 0)) return;
  if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) || !(y > 0)) y = x;
  page.dpi = Resolution{x, y, unit};
}

// Calls the size callback libtiff holds for this handle, passing the handle's client data.
uint64_t FileSize(TIFF* tif) { return TIFFGetSizeProc(tif)(TIFFClientdata(tif)); }

// True when strip (or tile) number index ends inside the file.
bool StripWithinFile(TIFF* tif, uint32_t index, uint64_t fileSize) {
  // Comparing size with fileSize - offset, only after offset <= fileSize holds, cannot wrap as
  // offset + size could. For a 1000-byte file, offset 900 and size 200 fail because 200 > 100.
  const uint64_t offset = TIFFGetStrileOffset(tif, index), size = TIFFGetStrileByteCount(tif, index);
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

TiffLayout ReadTiffLayout(TiffHandle& file) {
  TIFF* tif = file.get();
  TiffLayout page;
  // Both sizes must be present and non-zero. Fail prefers libtiff's own error and uses "no image
  // size" only when none was caught.
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height) ||
      page.width == 0 || page.height == 0)
    file.Fail("damaged page in " + file.path(), "no image size");
  // Each defaulted read leaves libtiff's default for an absent tag, such as one bit per sample and
  // no compression.
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &page.fillOrder);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &page.planar);
  // The predictor belongs to the LZW and Deflate codecs only (asking another codec for
  // it reads that codec's state as if it were the predictor's).
  if (page.compression == COMPRESSION_LZW || page.compression == COMPRESSION_ADOBE_DEFLATE ||
      page.compression == COMPRESSION_DEFLATE)
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &page.predictor);
  uint16_t* extraTypes = nullptr;
  // ExtraSamples gives a count and a types array; only the count is kept.
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &page.extraSamples, &extraTypes);
  // Whether the T4 and T6 options were present is kept, so TiffPageOf writes them only when the
  // source had them.
  page.hasT4Options = TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &page.t4Options);
  page.hasT6Options = TIFFGetField(tif, TIFFTAG_GROUP4OPTIONS, &page.t6Options);
  // Without Photometric, a one-sample page is taken as min-is-white and any other as RGB.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric))
    page.photometric = page.samplesPerPixel == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB;
  page.tiled = TIFFIsTiled(tif) != 0;
  page.strips = page.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &page.rowsPerStrip);
  // libtiff's default for an absent RowsPerStrip is far larger than any page. Clamping to the
  // height keeps the per-strip row counts in WalkFaxStrips true.
  page.rowsPerStrip = std::min(page.rowsPerStrip, page.height);
  ReadResolution(tif, page);
  if (page.photometric == PHOTOMETRIC_YCBCR) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &page.ycbcrH, &page.ycbcrV);
    float* refBW = nullptr;
    if (TIFFGetField(tif, TIFFTAG_REFERENCEBLACKWHITE, &refBW) && refBW) {
      std::copy(refBW, refBW + 6, page.referenceBlackWhite.begin());
      page.hasReferenceBlackWhite = true;
    }
  }
  if (page.compression == COMPRESSION_JPEG) {
    uint32_t size = 0;
    void* tables = nullptr;
    if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &size, &tables) && tables && size > 0)
      page.jpegTables.assign(static_cast<const char*>(tables), size);
  }
  // A palette is read only for one sample of up to eight bits, and any other palette page keeps an
  // empty colorMap.
  if (page.photometric == PHOTOMETRIC_PALETTE && page.samplesPerPixel == 1 && page.bitsPerSample <= 8) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
      file.Fail("damaged page in " + file.path(), "its palette is missing");
    // One entry per index the bits can hold: 4 bits gives 16 entries per channel, then zeros up to
    // 256.
    const size_t entries = size_t{1} << page.bitsPerSample;
    page.colorMap = {std::vector<uint16_t>(red, red + entries), std::vector<uint16_t>(green, green + entries),
                     std::vector<uint16_t>(blue, blue + entries)};
    // Indexes past a short palette read as black.
    for (auto& channel : page.colorMap) channel.resize(256, 0);
  }
  return page;
}

namespace {

// Strip number index as the file holds it, in the file's bit order.
std::string ReadStoredStrip(TiffHandle& file, uint32_t index, uint64_t fileSize) {
  TIFF* tif = file.get();
  // The stated byte count; zero or a negative value means the strip has no data.
  const tmsize_t size = TIFFRawStripSize(tif, index);
  if (size <= 0) file.Fail("damaged page in " + file.path(), "its image data is missing");
  // Checked before the string is allocated, so a damaged byte count cannot ask for more memory
  // than the file could hold.
  if (!StripWithinFile(tif, index, fileSize))
    ThrowContentError("damaged page in " + file.path() + ": its image data is stated larger than the file");
  std::string strip(static_cast<size_t>(size), '\0');
  // A read shorter than the stated size means the file ends inside the strip.
  if (TIFFReadRawStrip(tif, index, strip.data(), size) != size)
    file.Fail("damaged page in " + file.path(), "its image data is cut short");
  return strip;
}

// Strip number index as the file holds it, the high bit first.
std::string ReadRawStrip(TiffHandle& file, const TiffLayout& page, uint32_t index, uint64_t fileSize) {
  std::string strip = ReadStoredStrip(file, index, fileSize);
  const tmsize_t size = static_cast<tmsize_t>(strip.size());
  // Raw reads keep the file's bit order; pages are passed on with the high bit first.
  if (page.fillOrder == FILLORDER_LSB2MSB) TIFFReverseBits(reinterpret_cast<uint8_t*>(strip.data()), size);
  return strip;
}

}  // namespace

// Only strip 0 is read. Tables of four bytes or fewer are not merged, and the strip goes out as
// stored.
std::string ReadWholeStrip(TiffHandle& file, const TiffLayout& page) {
  std::string strip = ReadRawStrip(file, page, 0, FileSize(file.get()));
  if (page.compression == COMPRESSION_JPEG && page.jpegTables.size() > 4) return WithJpegTables(page.jpegTables, strip);
  return strip;
}

std::vector<std::string> ReadRawStrips(TiffHandle& file, const TiffLayout& page) {
  std::vector<std::string> strips;
  strips.reserve(page.strips);
  const uint64_t fileSize = FileSize(file.get());
  // Each strip is checked against the file as it is read. The first bad one throws, and the strips
  // already read are dropped.
  for (uint32_t i = 0; i < page.strips; ++i) strips.push_back(ReadRawStrip(file, page, i, fileSize));
  return strips;
}

// Reads no data: only the stated offsets and sizes are compared, and the first strip out of range
// throws.
void CheckStripsWithinFile(TiffHandle& file, const TiffLayout& page) {
  TIFF* tif = file.get();
  const uint64_t fileSize = FileSize(tif);
  for (uint32_t i = 0; i < page.strips; ++i)
    if (!StripWithinFile(tif, i, fileSize))
      ThrowContentError("damaged page in " + file.path() + ": its image data is stated larger than the file");
}

namespace {

// Walks code by code only for contiguous strips of one one-bit sample; everything else goes
// through libtiff's decoder.
bool GroupFourBilevelStrips(const TiffLayout& page) {
  return page.compression == COMPRESSION_CCITTFAX4 && page.bitsPerSample == 1 && page.samplesPerPixel == 1 &&
         page.ContiguousStrips();
}

// Walks the codes of each strip in turn, its rows counted towards the page's height.
void WalkFaxStrips(TiffHandle& file, const TiffLayout& page) {
  const uint64_t fileSize = FileSize(file.get());
  const FaxBitOrder order =
      page.fillOrder == FILLORDER_LSB2MSB ? FaxBitOrder::kLowBitFirst : FaxBitOrder::kHighBitFirst;
  // With height 100 and 30 rows per strip, three strips give 30, 30 and 30. That leaves 10 rows,
  // which throws "its strips hold 90 of 100 rows". With five strips the last two get 10 and 0
  // rows.
  uint32_t rowsLeft = page.height;
  for (uint32_t i = 0; i < page.strips; ++i) {
    const uint32_t rows = std::min(page.rowsPerStrip, rowsLeft);
    // The stored strip is passed unreversed; its bit order goes to WalkFaxStrip instead.
    WalkFaxStrip(ReadStoredStrip(file, i, fileSize), page.width, rows, order, file.path());
    rowsLeft -= rows;
  }
  if (rowsLeft > 0)
    ThrowContentError("damaged page in " + file.path() + ": its strips hold " + std::to_string(page.height - rowsLeft) +
                      " of " + std::to_string(page.height) + " rows");
}

}  // namespace

void CheckStripDecodes(TiffHandle& file, const TiffLayout& page) {
  if (GroupFourBilevelStrips(page)) return WalkFaxStrips(file, page);
  TIFF* tif = file.get();
  // One row buffer is reused for every scanline, so memory stays one row whatever the height.
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  // Messages left from earlier reads are dropped, so only this decode's error or warning counts.
  file.TakeError();
  file.TakeWarning();
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) file.Fail("damaged page in " + file.path(), "bad row data");
    // The fax decoder reports data that ends early as a warning and goes on with white rows.
    if (file.HasError() || file.HasWarning()) break;
  }
  // An error is reported ahead of a warning; with neither, the page passes.
  std::string error = file.TakeError();
  if (error.empty()) error = file.TakeWarning();
  if (!error.empty()) ThrowContentError("damaged page in " + file.path() + ": " + error);
}

void CheckInflatesTo(const std::string& stream, uint64_t expected, const std::string& path) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) ThrowContentError("cannot start zlib for " + path);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  // avail_in is a uInt, so a stream longer than UINT32_MAX offers only its first UINT32_MAX bytes.
  z.avail_in = static_cast<uInt>(std::min<size_t>(stream.size(), UINT32_MAX));
  // The sink is overwritten on every pass; only the count of bytes produced is kept.
  std::vector<Bytef> sink(64 * 1024);
  uint64_t produced = 0;
  int status = Z_OK;
  // Stops as soon as expected bytes have come out, or when inflate returns anything but Z_OK
  // (stream end, no progress, or an error).
  while (produced < expected && status == Z_OK) {
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    status = inflate(&z, Z_NO_FLUSH);
    produced += sink.size() - z.avail_out;
  }
  inflateEnd(&z);
  // Z_BUF_ERROR means inflate could make no progress, such as when the input ran out, so it is not
  // taken as damage here. The shortfall check below judges it: with 1000 expected and a stream
  // ending after 600, this throws "ends 400 bytes short".
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
    ThrowContentError("damaged page in " + path + ": its Deflate data is damaged (zlib " + std::to_string(status) +
                      ")");
  if (produced < expected)
    ThrowContentError("damaged page in " + path + ": its Deflate data ends " + std::to_string(expected - produced) +
                      " bytes short of the page");
}

TiffPage TiffPageOf(const TiffLayout& f, std::string strip) {
  TiffPage page;
  const uint16_t spp = f.samplesPerPixel;
  // The new page is one contiguous strip: RowsPerStrip is the height and PlanarConfig is
  // contiguous, whatever the source stated.
  page.Set(TIFFTAG_IMAGEWIDTH, kTiffLong, {f.width});
  page.Set(TIFFTAG_IMAGELENGTH, kTiffLong, {f.height});
  // BitsPerSample is repeated per sample, so three 8-bit samples give {8, 8, 8}.
  page.Set(TIFFTAG_BITSPERSAMPLE, kTiffShort, std::vector<uint32_t>(spp, f.bitsPerSample));
  page.Set(TIFFTAG_COMPRESSION, kTiffShort, {f.compression});
  page.Set(TIFFTAG_PHOTOMETRIC, kTiffShort, {f.photometric});
  page.Set(TIFFTAG_SAMPLESPERPIXEL, kTiffShort, {spp});
  page.Set(TIFFTAG_ROWSPERSTRIP, kTiffLong, {f.height});
  page.Set(TIFFTAG_PLANARCONFIG, kTiffShort, {PLANARCONFIG_CONTIG});
  if (f.dpi.Known()) {
    page.SetRational(TIFFTAG_XRESOLUTION, f.dpi.x);
    page.SetRational(TIFFTAG_YRESOLUTION, f.dpi.y);
    page.Set(TIFFTAG_RESOLUTIONUNIT, kTiffShort, {f.dpi.unit});
  }
  if (f.hasT4Options) page.Set(TIFFTAG_GROUP3OPTIONS, kTiffLong, {f.t4Options});
  if (f.hasT6Options) page.Set(TIFFTAG_GROUP4OPTIONS, kTiffLong, {f.t6Options});
  if (f.predictor != PREDICTOR_NONE) page.Set(TIFFTAG_PREDICTOR, kTiffShort, {f.predictor});
  if (f.photometric == PHOTOMETRIC_PALETTE) {
    std::vector<uint32_t> map;
    // ColorMap holds all red values, then all green, then all blue. After ReadTiffLayout's padding
    // that is 768 values.
    for (const auto& channel : f.colorMap) map.insert(map.end(), channel.begin(), channel.end());
    page.Set(TIFFTAG_COLORMAP, kTiffShort, std::move(map));
  }
  if (f.photometric == PHOTOMETRIC_YCBCR) {
    page.Set(TIFFTAG_YCBCRSUBSAMPLING, kTiffShort, {f.ycbcrH, f.ycbcrV});
    if (f.hasReferenceBlackWhite) {
      std::vector<uint32_t> rationals;
      for (float v : f.referenceBlackWhite) {
        // Each value becomes thousandths over 1000, with negatives clamped to 0 and rounded: 127.5
        // becomes 127500/1000.
        rationals.push_back(static_cast<uint32_t>(std::max(0.0f, v) * 1000 + 0.5f));
        rationals.push_back(1000);
      }
      page.Set(TIFFTAG_REFERENCEBLACKWHITE, kTiffRational, std::move(rationals));
    }
  }
  page.strip = std::move(strip);
  return page;
}

}  // namespace folvex::pages
