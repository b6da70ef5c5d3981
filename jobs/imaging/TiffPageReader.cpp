// The TIFF reader: the first page of the file. A page of one strip whose data is
// compressed (Group 4 at one bit a pixel) is carried over as it is; its rows are
// decoded through libtiff, except JPEG data, which libjpeg decodes at a reduced size
// for the preview.
#include <algorithm>
#include <array>
#include <vector>

#include "jobs/imaging/AcquiredPage.h"
#include "jobs/imaging/ImagingFailures.h"
#include "pages/JpegDecoder.h"
#include "pages/PageError.h"
#include "pages/TiffLayout.h"
#include "pages/TiffPage.h"

namespace folvex {

namespace {

// Only a single strip can be carried over. One-bit pages qualify only as Group 4, so for example a
// one-bit LZW page is decoded and re-encoded.
bool CarriedOverAsIs(const pages::TiffLayout& f) {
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

class TiffAcquiredPage : public AcquiredPage {
 public:
  TiffAcquiredPage(std::string bytes, const std::string& path) : bytes_(std::move(bytes)), path_(path) {
    pages::TiffHandle file = Open();
    // Tiled files are refused before the layout is read, since rows are read by scanline and
    // strips.
    if (TIFFIsTiled(file.get())) ThrowUnreadable(path_, "tiled pages are not handled");
    try {
      facts_ = pages::ReadTiffLayout(file);
    } catch (const pages::PageError& e) {
      // Layout errors are rethrown as unreadable-page errors that name the file.
      ThrowUnreadable(path_, e.what());
    }
    CheckKind();
    if (!TIFFIsCODECConfigured(facts_.compression)) ThrowUnreadable(path_, "its compression is not available");
    // The JPEG strip is read and checked at load time only for single-strip pages that are not
    // min-is-white. Only those get libjpeg's reduced preview decode and reuse of the stream in
    // Compressed.
    if (facts_.compression == COMPRESSION_JPEG && facts_.strips == 1 && facts_.photometric != PHOTOMETRIC_MINISWHITE)
      ReadJpegStream();
  }

  int BitsPerPixel() const override { return facts_.bitsPerSample * facts_.samplesPerPixel; }

  pages::PageShape Rows() const override {
    int bits = BitsPerPixel();
    // A palette whose entries are all grey stays 8-bit; any coloured entry makes the rows 24-bit
    // RGB.
    if (facts_.photometric == PHOTOMETRIC_PALETTE && !GreyPalette()) bits = 24;
    return pages::PageShape{static_cast<int>(facts_.width), static_cast<int>(facts_.height), bits};
  }

  pages::Resolution Dpi() const override { return facts_.dpi; }

  std::optional<pages::TiffPage> Compressed() const override {
    const pages::TiffLayout& f = facts_;
    if (!CarriedOverAsIs(f)) return std::nullopt;
    // For a JPEG page the strip already read at load time is reused rather than read again.
    return pages::TiffPageOf(f, jpegStream_.empty() ? RawStrip() : jpegStream_);
  }

  void Decode(const pages::RowSink& sink) const override {
    // Each decode opens a fresh handle on the in-memory bytes, so decoding can be repeated.
    pages::TiffHandle file = Open();
    TIFF* tif = file.get();
    // libtiff is asked to convert YCbCr JPEG data to RGB, matching the 24-bit RGB rows the page
    // reports.
    if (facts_.compression == COMPRESSION_JPEG && facts_.photometric == PHOTOMETRIC_YCBCR)
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const pages::PageShape shape = Rows();
    // The two buffers differ in size for palette pages: the scanline holds indices, while the row
    // holds expanded grey or RGB.
    std::vector<uint8_t> scanline(static_cast<size_t>(TIFFScanlineSize(tif)));
    std::vector<uint8_t> row(shape.BytesPerRow());
    for (uint32_t y = 0; y < facts_.height; ++y) {
      if (TIFFReadScanline(tif, scanline.data(), y, 0) < 0) ThrowUnreadable(path_, file.TakeError());
      sink(Normalised(scanline.data(), row.data(), shape));
    }
  }

  // A page of one JPEG strip is a JPEG stream: libjpeg shrinks it while it decodes.
  pages::PageShape ReducedRows(int width, int height) const override {
    // Without a JPEG stream there is no cheap reduction, so the full-size shape is reported.
    if (jpegStream_.empty()) return Rows();
    return pages::JpegRows(jpegFacts_, pages::JpegScaleFor(jpegFacts_.width, jpegFacts_.height, width, height));
  }

  void DecodeReduced(int width, int height, const pages::RowSink& sink) const override {
    // This matches ReducedRows, which reports the full shape when there is no JPEG stream.
    if (jpegStream_.empty()) return Decode(sink);
    std::string error;
    const int scale = pages::JpegScaleFor(jpegFacts_.width, jpegFacts_.height, width, height);
    if (!DecodeJpeg(jpegStream_, jpegFacts_, scale, sink, error)) ThrowUnreadable(path_, error);
  }

 private:
  pages::TiffHandle Open() const {
    try {
      return pages::TiffHandle::ReadBytes(bytes_, path_);
    } catch (const pages::PageError& e) {
      ThrowUnreadable(path_, e.what());
    }
  }

  // Only the kinds of page a scanner delivers: one bit, grey, palette or colour at
  // eight bits a sample, the samples of a pixel together.
  void CheckKind() const {
    const pages::TiffLayout& f = facts_;
    bool known = false;
    // YCbCr is accepted only under JPEG compression, where libtiff converts it to RGB in Decode.
    if (f.samplesPerPixel == 1 && f.bitsPerSample == 1)
      known = f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK;
    else if (f.samplesPerPixel == 1 && f.bitsPerSample == 8)
      known = f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK ||
              f.photometric == PHOTOMETRIC_PALETTE;
    else if (f.samplesPerPixel == 3 && f.bitsPerSample == 8 && f.planar == PLANARCONFIG_CONTIG)
      known =
          f.photometric == PHOTOMETRIC_RGB || (f.photometric == PHOTOMETRIC_YCBCR && f.compression == COMPRESSION_JPEG);
    if (!known) ThrowUnreadable(path_, "this kind of image is not handled");
  }

  void ReadJpegStream() {
    jpegStream_ = RawStrip();
    std::string error;
    if (!pages::ReadJpegFacts(jpegStream_, jpegFacts_, error)) ThrowUnreadable(path_, error);
    // The stream's own frame must agree with the TIFF tags, since the stream is carried over or
    // decoded in their place.
    if (jpegFacts_.width != static_cast<int>(facts_.width) || jpegFacts_.height != static_cast<int>(facts_.height) ||
        jpegFacts_.components != facts_.samplesPerPixel)
      ThrowUnreadable(path_, "its JPEG data does not match the page");
  }

  bool GreyPalette() const {
    // A palette is grey when every entry has equal red, green and blue.
    const auto& [r, g, b] = facts_.colorMap;
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i] != g[i] || g[i] != b[i]) return false;
    return true;
  }

  std::string RawStrip() const {
    pages::TiffHandle file = Open();
    try {
      return pages::ReadWholeStrip(file, facts_);
    } catch (const pages::PageError& e) {
      ThrowUnreadable(path_, e.what());
    }
  }

  // A decoded scanline in the back end's row form.
  const uint8_t* Normalised(const uint8_t* in, uint8_t* out, const pages::PageShape& shape) const {
    const pages::TiffLayout& f = facts_;
    const size_t bytes = shape.BytesPerRow();
    if (f.photometric == PHOTOMETRIC_PALETTE) {
      const auto& [r, g, b] = f.colorMap;
      for (int x = 0; x < shape.width; ++x) {
        const uint8_t i = in[x];
        if (shape.bitsPerPixel == 8) {
          // Palette entries are 16-bit, so the high byte is kept: for example, 0xFFFF becomes
          // 0xFF.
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
    // When nothing changes, the decoded scanline itself is returned, so callers must use the
    // returned pointer rather than out.
    if (!invert) return in;
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(~in[i]);
    // Inverting also sets the padding bits after the last pixel, and the mask clears them. For
    // width 10, 0xFF00>>2 cast to a byte is 0xC0, which keeps the two real pixels.
    if (shape.bitsPerPixel == 1 && shape.width % 8) out[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (shape.width % 8));
    return out;
  }

  std::string bytes_;
  std::string path_;
  pages::TiffLayout facts_;
  std::string jpegStream_;  // a page of one JPEG strip: the strip, a whole JPEG stream
  pages::JpegFacts jpegFacts_;
};

}  // namespace

std::unique_ptr<AcquiredPage> ReadTiffPage(std::string bytes, const std::string& path) {
  return std::make_unique<TiffAcquiredPage>(std::move(bytes), path);
}

}  // namespace folvex
