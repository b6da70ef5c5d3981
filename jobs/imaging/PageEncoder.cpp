/*
 * Encodes rows into a one-strip TIFF in memory through MemoryTiff: the constructor sets the tags,
 * AddRow writes scanlines in order, and Finish writes the directory. Finish then reads the bytes
 * back through ReadTiffPage and returns them as a TiffPage. A libtiff failure is only recorded
 * until Finish, which throws.
 */
#include "jobs/imaging/PageEncoder.h"

#include <cstring>

#include "diagnostics/StationError.h"

namespace folvex {

PageEncoder::PageEncoder(const RowShape& shape, const Resolution& dpi, const std::string& path)
    : shape_(shape), path_(path), tiff_(MemoryTiff::Writing()), row_(shape.BytesPerRow(), '\0') {
  TIFF* tif = tiff_.Handle();
  // A depth of 1 is black and white and 24 is RGB; any other depth is written as 8-bit grey.
  const bool oneBit = shape.bitsPerPixel == 1;
  const bool color = shape.bitsPerPixel == 24;
  bool ok = tif && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(shape.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(shape.height)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, oneBit ? 1 : 8) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, color ? 3 : 1) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(shape.height)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, oneBit ? COMPRESSION_CCITTFAX4 : COMPRESSION_ADOBE_DEFLATE) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                         oneBit ? PHOTOMETRIC_MINISWHITE : color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  // Horizontal differencing applies only to Deflate; the Group 4 path for one-bit pages takes no
  // predictor.
  if (ok && !oneBit) ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // Resolution tags are written only when the source gave a resolution.
  if (ok && dpi.Known())
    ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi.x)) &&
         TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi.y)) &&
         TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, dpi.unit);
  failed_ = !ok;
}

void PageEncoder::AddRow(const uint8_t* row) {
  // After a failure, or once height rows have come, further rows are dropped.
  if (failed_ || next_ >= static_cast<uint32_t>(shape_.height)) return;
  std::memcpy(row_.data(), row, row_.size());
  failed_ = TIFFWriteScanline(tiff_.Handle(), row_.data(), next_++, 0) < 0;
}

TiffPage PageEncoder::Finish() {
  // The directory is written only when every row came.
  if (!failed_ && next_ == static_cast<uint32_t>(shape_.height)) failed_ = !TIFFWriteDirectory(tiff_.Handle());
  const std::string error = tiff_.LastError();
  // The handle is closed before any throw, so it is closed on every path.
  const std::string bytes = tiff_.Finish();
  // For example, a page 3300 high that got only 3299 rows and no libtiff error reports "rows are
  // missing".
  if (failed_ || next_ != static_cast<uint32_t>(shape_.height))
    throw StationError(kErrInternal, "The page from " + path_ + " could not be encoded: " +
                                         (error.empty() ? "rows are missing" : error));
  std::optional<TiffPage> page = ReadTiffPage(bytes, path_)->Compressed();
  if (!page) throw StationError(kErrInternal, "The page from " + path_ + " was encoded in a form that cannot be copied");
  return std::move(*page);
}

}  // namespace folvex
