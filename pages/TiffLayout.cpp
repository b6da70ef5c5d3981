#include "pages/TiffLayout.h"

#include <algorithm>

#include "pages/JpegDecoder.h"
#include "pages/PageError.h"

namespace folvex::pages {

namespace {

void ReadResolution(TIFF* tif, TiffLayout& page) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !(x > 0)) return;
  if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) || !(y > 0)) y = x;
  page.dpi = Resolution{x, y, unit};
}

}  // namespace

TiffLayout ReadTiffLayout(TiffHandle& file) {
  TIFF* tif = file.get();
  TiffLayout page;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height) ||
      page.width == 0 || page.height == 0)
    file.Fail("damaged page in " + file.path(), "no image size");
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
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &page.extraSamples, &extraTypes);
  page.hasT4Options = TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &page.t4Options);
  page.hasT6Options = TIFFGetField(tif, TIFFTAG_GROUP4OPTIONS, &page.t6Options);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric))
    page.photometric = page.samplesPerPixel == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB;
  page.tiled = TIFFIsTiled(tif) != 0;
  page.strips = page.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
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
  if (page.photometric == PHOTOMETRIC_PALETTE && page.samplesPerPixel == 1 && page.bitsPerSample <= 8) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
      file.Fail("damaged page in " + file.path(), "its palette is missing");
    const size_t entries = size_t{1} << page.bitsPerSample;
    page.colorMap = {std::vector<uint16_t>(red, red + entries), std::vector<uint16_t>(green, green + entries),
                     std::vector<uint16_t>(blue, blue + entries)};
    // Indexes past a short palette read as black.
    for (auto& channel : page.colorMap) channel.resize(256, 0);
  }
  return page;
}

std::string ReadWholeStrip(TiffHandle& file, const TiffLayout& page) {
  TIFF* tif = file.get();
  const tmsize_t size = TIFFRawStripSize(tif, 0);
  if (size <= 0) file.Fail("damaged page in " + file.path(), "its image data is missing");
  std::string strip(static_cast<size_t>(size), '\0');
  if (TIFFReadRawStrip(tif, 0, strip.data(), size) != size)
    file.Fail("damaged page in " + file.path(), "its image data is cut short");
  // Raw reads keep the file's bit order; pages are passed on with the high bit first.
  if (page.fillOrder == FILLORDER_LSB2MSB) TIFFReverseBits(reinterpret_cast<uint8_t*>(strip.data()), size);
  if (page.compression == COMPRESSION_JPEG && page.jpegTables.size() > 4)
    return WithJpegTables(page.jpegTables, strip);
  return strip;
}

TiffPage TiffPageOf(const TiffLayout& f, std::string strip) {
  TiffPage page;
  const uint16_t spp = f.samplesPerPixel;
  page.Set(TIFFTAG_IMAGEWIDTH, kTiffLong, {f.width});
  page.Set(TIFFTAG_IMAGELENGTH, kTiffLong, {f.height});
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
    for (const auto& channel : f.colorMap) map.insert(map.end(), channel.begin(), channel.end());
    page.Set(TIFFTAG_COLORMAP, kTiffShort, std::move(map));
  }
  if (f.photometric == PHOTOMETRIC_YCBCR) {
    page.Set(TIFFTAG_YCBCRSUBSAMPLING, kTiffShort, {f.ycbcrH, f.ycbcrV});
    if (f.hasReferenceBlackWhite) {
    std::vector<uint32_t> rationals;
    for (float v : f.referenceBlackWhite) {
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
