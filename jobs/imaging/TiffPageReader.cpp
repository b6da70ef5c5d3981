// The TIFF reader: the first page of the file. A page of one strip whose data is
// compressed (Group 4 at one bit a pixel) is carried over as it is; its rows are
// decoded through libtiff, except JPEG data, which libjpeg decodes at a reduced size
// for the preview.
#include <algorithm>
#include <array>
#include <vector>

#include "jobs/imaging/AcquiredPage.h"
#include "jobs/imaging/ImagingFailures.h"
#include "jobs/imaging/JpegCodec.h"
#include "jobs/imaging/MemoryTiff.h"

namespace folvex {

namespace {

struct TiffFacts {
  uint32_t width = 0, height = 0;
  uint16_t bitsPerSample = 1, samplesPerPixel = 1, compression = COMPRESSION_NONE, photometric = 0;
  uint16_t fillOrder = FILLORDER_MSB2LSB, planar = PLANARCONFIG_CONTIG, predictor = PREDICTOR_NONE;
  uint32_t strips = 0;
  bool hasT4Options = false, hasT6Options = false;
  uint32_t t4Options = 0, t6Options = 0;
  Resolution dpi;
  uint16_t ycbcrH = 2, ycbcrV = 2;
  std::array<float, 6> referenceBlackWhite{};
  bool hasReferenceBlackWhite = false;
  std::string jpegTables;
  std::array<std::vector<uint16_t>, 3> colorMap;  // red, green, blue; a palette page only
};

bool CarriedOverAsIs(const TiffFacts& f) {
  if (f.strips != 1) return false;
  if (f.bitsPerSample == 1) return f.compression == COMPRESSION_CCITTFAX4;
  switch (f.compression) {
    case COMPRESSION_JPEG:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
      return true;
    default:
      return false;
  }
}

// A JPEG strip that leans on the JPEGTables field, made into a whole JPEG stream: the
// tables go in after the strip's start-of-image marker.
std::string WithTables(const std::string& strip, const std::string& tables) {
  if (tables.size() < 4 || strip.size() < 2) return strip;
  return strip.substr(0, 2) + tables.substr(2, tables.size() - 4) + strip.substr(2);
}

class TiffAcquiredPage : public AcquiredPage {
 public:
  TiffAcquiredPage(std::string bytes, const std::string& path) : bytes_(std::move(bytes)), path_(path) {
    MemoryTiff file = Open();
    TIFF* tif = file.Handle();
    if (TIFFIsTiled(tif)) ThrowUnreadable(path_, "tiled pages are not handled");
    TiffFacts& f = facts_;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height) ||
        f.width == 0 || f.height == 0)
      ThrowUnreadable(path_, "the page has no size");
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &f.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    f.hasT4Options = TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &f.t4Options);
    f.hasT6Options = TIFFGetField(tif, TIFFTAG_GROUP4OPTIONS, &f.t6Options);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric))
      f.photometric = f.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    // The predictor belongs to the LZW and Deflate codecs only.
    if (f.compression == COMPRESSION_LZW || f.compression == COMPRESSION_ADOBE_DEFLATE ||
        f.compression == COMPRESSION_DEFLATE)
      TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &f.predictor);
    f.strips = TIFFNumberOfStrips(tif);
    ReadResolution(tif);
    CheckKind();
    if (!TIFFIsCODECConfigured(f.compression)) ThrowUnreadable(path_, "its compression is not available");
    if (f.photometric == PHOTOMETRIC_YCBCR) {
      TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &f.ycbcrH, &f.ycbcrV);
      float* refBW = nullptr;
      if (TIFFGetField(tif, TIFFTAG_REFERENCEBLACKWHITE, &refBW) && refBW) {
        std::copy(refBW, refBW + 6, f.referenceBlackWhite.begin());
        f.hasReferenceBlackWhite = true;
      }
    }
    if (f.compression == COMPRESSION_JPEG) {
      uint32_t size = 0;
      void* tables = nullptr;
      if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &size, &tables) && tables && size > 0)
        f.jpegTables.assign(static_cast<const char*>(tables), size);
    }
    if (f.photometric == PHOTOMETRIC_PALETTE) ReadColorMap(tif);
    if (f.compression == COMPRESSION_JPEG && f.strips == 1 && f.photometric != PHOTOMETRIC_MINISWHITE) ReadJpegStream();
  }

  int BitsPerPixel() const override { return facts_.bitsPerSample * facts_.samplesPerPixel; }

  RowShape Rows() const override {
    int bits = BitsPerPixel();
    if (facts_.photometric == PHOTOMETRIC_PALETTE && !GreyPalette()) bits = 24;
    return RowShape{static_cast<int>(facts_.width), static_cast<int>(facts_.height), bits};
  }

  Resolution Dpi() const override { return facts_.dpi; }

  std::optional<TiffPage> Compressed() const override {
    const TiffFacts& f = facts_;
    if (!CarriedOverAsIs(f)) return std::nullopt;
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
    page.strip = jpegStream_.empty() ? RawStrip() : jpegStream_;
    return page;
  }

  void Decode(const RowSink& sink) const override {
    MemoryTiff file = Open();
    TIFF* tif = file.Handle();
    if (facts_.compression == COMPRESSION_JPEG && facts_.photometric == PHOTOMETRIC_YCBCR)
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const RowShape shape = Rows();
    std::vector<uint8_t> scanline(static_cast<size_t>(TIFFScanlineSize(tif)));
    std::vector<uint8_t> row(shape.BytesPerRow());
    for (uint32_t y = 0; y < facts_.height; ++y) {
      if (TIFFReadScanline(tif, scanline.data(), y, 0) < 0) ThrowUnreadable(path_, file.LastError());
      sink(Normalised(scanline.data(), row.data(), shape));
    }
  }

  // A page of one JPEG strip is a JPEG stream: libjpeg shrinks it while it decodes.
  RowShape ReducedRows(int width, int height) const override {
    if (jpegStream_.empty()) return Rows();
    return JpegRows(jpegFacts_, JpegScaleFor(jpegFacts_.width, jpegFacts_.height, width, height));
  }

  void DecodeReduced(int width, int height, const RowSink& sink) const override {
    if (jpegStream_.empty()) return Decode(sink);
    std::string error;
    const int scale = JpegScaleFor(jpegFacts_.width, jpegFacts_.height, width, height);
    if (!DecodeJpeg(jpegStream_, jpegFacts_, scale, sink, error)) ThrowUnreadable(path_, error);
  }

 private:
  MemoryTiff Open() const {
    MemoryTiff file = MemoryTiff::Reading(bytes_);
    if (!file.Handle()) ThrowUnreadable(path_, file.LastError().empty() ? "not a TIFF file" : file.LastError());
    return file;
  }

  void ReadResolution(TIFF* tif) {
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0)
      facts_.dpi = Resolution{x, y, unit};
  }

  // Only the kinds of page a scanner delivers: one bit, grey, palette or colour at
  // eight bits a sample, the samples of a pixel together.
  void CheckKind() const {
    const TiffFacts& f = facts_;
    bool known = false;
    if (f.samplesPerPixel == 1 && f.bitsPerSample == 1)
      known = f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK;
    else if (f.samplesPerPixel == 1 && f.bitsPerSample == 8)
      known = f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK ||
              f.photometric == PHOTOMETRIC_PALETTE;
    else if (f.samplesPerPixel == 3 && f.bitsPerSample == 8 && f.planar == PLANARCONFIG_CONTIG)
      known = f.photometric == PHOTOMETRIC_RGB ||
              (f.photometric == PHOTOMETRIC_YCBCR && f.compression == COMPRESSION_JPEG);
    if (!known) ThrowUnreadable(path_, "this kind of image is not handled");
  }

  void ReadColorMap(TIFF* tif) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
      ThrowUnreadable(path_, "its palette is missing");
    facts_.colorMap = {std::vector<uint16_t>(red, red + 256), std::vector<uint16_t>(green, green + 256),
                       std::vector<uint16_t>(blue, blue + 256)};
  }

  void ReadJpegStream() {
    jpegStream_ = RawStrip();
    std::string error;
    if (!ReadJpegFacts(jpegStream_, jpegFacts_, error)) ThrowUnreadable(path_, error);
    if (jpegFacts_.width != static_cast<int>(facts_.width) || jpegFacts_.height != static_cast<int>(facts_.height) ||
        jpegFacts_.components != facts_.samplesPerPixel)
      ThrowUnreadable(path_, "its JPEG data does not match the page");
  }

  bool GreyPalette() const {
    const auto& [r, g, b] = facts_.colorMap;
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i] != g[i] || g[i] != b[i]) return false;
    return true;
  }

  std::string RawStrip() const {
    MemoryTiff file = Open();
    TIFF* tif = file.Handle();
    const tmsize_t size = TIFFRawStripSize(tif, 0);
    if (size <= 0) ThrowUnreadable(path_, "its image data is missing");
    std::string strip(static_cast<size_t>(size), '\0');
    if (TIFFReadRawStrip(tif, 0, strip.data(), size) != size) ThrowUnreadable(path_, "its image data is cut short");
    // Raw reads keep the file's bit order; pages we write have the high bit first.
    if (facts_.fillOrder == FILLORDER_LSB2MSB)
      TIFFReverseBits(reinterpret_cast<uint8_t*>(strip.data()), size);
    if (facts_.compression == COMPRESSION_JPEG && !facts_.jpegTables.empty())
      return WithTables(strip, facts_.jpegTables);
    return strip;
  }

  // A decoded scanline in the back end's row form.
  const uint8_t* Normalised(const uint8_t* in, uint8_t* out, const RowShape& shape) const {
    const TiffFacts& f = facts_;
    const size_t bytes = shape.BytesPerRow();
    if (f.photometric == PHOTOMETRIC_PALETTE) {
      const auto& [r, g, b] = f.colorMap;
      for (int x = 0; x < shape.width; ++x) {
        const uint8_t i = in[x];
        if (shape.bitsPerPixel == 8) {
          out[x] = static_cast<uint8_t>(r[i] >> 8);
        } else {
          out[3 * x] = static_cast<uint8_t>(r[i] >> 8);
          out[3 * x + 1] = static_cast<uint8_t>(g[i] >> 8);
          out[3 * x + 2] = static_cast<uint8_t>(b[i] >> 8);
        }
      }
      return out;
    }
    // One bit: 1 must be black; grey: 0 must be black.
    const bool invert = f.samplesPerPixel == 1 && (f.bitsPerSample == 1 ? f.photometric == PHOTOMETRIC_MINISBLACK
                                                                           : f.photometric == PHOTOMETRIC_MINISWHITE);
    if (!invert) return in;
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(~in[i]);
    if (shape.bitsPerPixel == 1 && shape.width % 8) out[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (shape.width % 8));
    return out;
  }

  std::string bytes_;
  std::string path_;
  TiffFacts facts_;
  std::string jpegStream_;  // a page of one JPEG strip: the strip, a whole JPEG stream
  JpegFacts jpegFacts_;
};

}  // namespace

std::unique_ptr<AcquiredPage> ReadTiffPage(std::string bytes, const std::string& path) {
  return std::make_unique<TiffAcquiredPage>(std::move(bytes), path);
}

}  // namespace folvex
