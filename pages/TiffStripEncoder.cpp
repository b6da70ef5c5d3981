#include "pages/TiffStripEncoder.h"

#include <tiffio.h>

#include <algorithm>

#include "pages/PageError.h"

namespace folvex::pages {

namespace {

// The compressed data waiting to be written out.
constexpr tmsize_t kOutputBuffer = 256 * 1024;

bool SetTags(TIFF* tif, const PageShape& page, int compression, const Resolution& dpi) {
  const bool color = page.bitsPerPixel == 24;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.bitsPerPixel == 1 ? 1 : 8) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, color ? 3 : 1) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height));
  if (ok && dpi.Known())
    ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi.x)) &&
         TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi.y)) &&
         TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, dpi.unit);
  if (!ok) return false;

  if (page.bitsPerPixel == 1) return TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  if (compression == COMPRESSION_JPEG) {
    // No JPEGTables: each strip is a whole JPEG stream. Colour is YCbCr with the
    // chroma halved both ways, as JpegEncoder compresses it.
    ok = TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    if (color)
      return ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) &&
             TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    return ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  }
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE)
    ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  return ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
}

}  // namespace

TiffStripEncoder::TiffStripEncoder(TiffHandle& file, const PageShape& shape, int compression, const Resolution& dpi,
                                   const MessageLog& log)
    : file_(file), row_(shape.BytesPerRow()) {
  TIFF* tif = file_.get();
  // Without a buffer of its own libtiff sets one aside as large as the whole strip.
  if (!SetTags(tif, shape, compression, dpi) || !TIFFWriteBufferSetup(tif, nullptr, kOutputBuffer))
    Fail("libtiff refused the page");
  if (compression == COMPRESSION_JPEG) {
    // The stream goes into strip 0 piece by piece, each appended to the last.
    jpeg_ = std::make_unique<JpegEncoder>(
        shape, false,
        [this](const uint8_t* data, size_t size) {
          if (TIFFWriteRawStrip(file_.get(), 0, const_cast<uint8_t*>(data), static_cast<tmsize_t>(size)) >= 0)
            return std::string();
          const std::string reason = file_.TakeError();
          return reason.empty() ? std::string("libtiff could not write the strip") : "libtiff " + reason;
        },
        log);
    jpeg_->Start();
  }
}

TiffStripEncoder::~TiffStripEncoder() = default;

void TiffStripEncoder::Fail(const char* otherwise) {
  const std::string reason = file_.TakeError();
  // libtiff fails the same way for a file it cannot write and for a page it refuses.
  throw PageError(PageError::Cause::kContent, reason.empty() ? otherwise : "libtiff " + reason);
}

void TiffStripEncoder::Row(const uint8_t* row) {
  if (jpeg_) return jpeg_->Row(row);
  // The encoder may change the row it is given (the predictor does), so it gets a copy.
  std::copy(row, row + row_.size(), row_.begin());
  if (TIFFWriteScanline(file_.get(), row_.data(), next_++, 0) < 0 || file_.HasError()) Fail("libtiff refused a row");
}

void TiffStripEncoder::Finish() {
  if (jpeg_) jpeg_->Finish();
  if (!TIFFWriteDirectory(file_.get()) || file_.HasError()) Fail("libtiff refused the page");
}

MemoryTiffEncoder::MemoryTiffEncoder(const PageShape& shape, const Resolution& dpi)
    : shape_(shape),
      file_(TiffHandle::WriteBytes()),
      encoder_(file_, shape, shape.bitsPerPixel == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_ADOBE_DEFLATE, dpi) {}

void MemoryTiffEncoder::Row(const uint8_t* row) {
  if (rows_ >= shape_.height) return;
  ++rows_;
  encoder_.Row(row);
}

std::string MemoryTiffEncoder::Finish() {
  if (rows_ != shape_.height) ThrowContentError("rows are missing");
  encoder_.Finish();
  return file_.Close();
}

}  // namespace folvex::pages
