#include "scanner/library/PageFile.h"

#include <tiffio.h>

#include <cstdio>
#include <filesystem>

#include "base/Text.h"
#include "diagnostics/StationError.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PageWriters.h"

namespace folvex {

bool TiffCompressions::Set(int pixelType, int compression) {
  const bool oneBit = pixelType == TWPT_BW;
  switch (compression) {
    case kTiffNone:
    case kTiffLzw:
    case kTiffDeflate:
    case kTiffPackBits:
      break;
    case kTiffGroup4:
      if (!oneBit) return false;
      break;
    case kTiffJpeg:
      if (oneBit) return false;
      break;
    default:
      return false;
  }
  if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) return false;
  switch (pixelType) {
    case TWPT_BW:
      blackWhite_ = compression;
      return true;
    case TWPT_GRAY:
      gray_ = compression;
      return true;
    case TWPT_RGB:
      color_ = compression;
      return true;
    default:
      return false;
  }
}

int TiffCompressions::For(const PageImage& page) const {
  switch (page.bitsPerPixel) {
    case 1:
      return blackWhite_;
    case 8:
      return gray_;
    default:
      return color_;
  }
}

void ThrowWriteError(const std::string& path, const std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  throw ComponentError("The scanned page could not be written to " + path + ": " + reason);
}

void WritePageFile(const std::string& path, const PageImage& page, const PageFileOptions& options) {
  const std::string extension = std::filesystem::path(path).extension().string();
  int format = options.saveFormat;
  if (EqualsIgnoreCase(extension, ".tif") || EqualsIgnoreCase(extension, ".tiff"))
    format = TWFF_TIFF;
  else if (EqualsIgnoreCase(extension, ".bmp"))
    format = TWFF_BMP;
  else if (EqualsIgnoreCase(extension, ".jpg") || EqualsIgnoreCase(extension, ".jpeg"))
    format = TWFF_JFIF;

  switch (format) {
    case TWFF_BMP:
      WriteBmpPage(path, page);
      break;
    case TWFF_JFIF:
      WriteJpegPage(path, page);
      break;
    default:
      WriteTiffPage(path, page, options.tiff.For(page));
      break;
  }
}

}  // namespace folvex
