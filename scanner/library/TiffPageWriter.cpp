// The TIFF writer: one page, one strip, so that a Group 4 or JPEG page can be carried
// into a PDF unchanged. libtiff's messages go to the log, never to stderr.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "scanner/library/PageFile.h"
#include "scanner/library/PageWriters.h"
#include "scanner/library/ScannerLog.h"

namespace folvex {

namespace {

constexpr int kJpegQuality = 75;

std::string Format(const char* module, const char* fmt, va_list ap) {
  char text[1024];
  std::vsnprintf(text, sizeof text, fmt, ap);
  return std::string("libtiff ") + (module ? module : "") + ": " + text;
}

int OnTiffError(TIFF*, void* lastError, const char* module, const char* fmt, va_list ap) {
  const std::string message = Format(module, fmt, ap);
  ScannerLog(1, message);
  *static_cast<std::string*>(lastError) = message;
  return 1;  // handled: the global handlers (stderr) stay silent
}

int OnTiffWarning(TIFF*, void*, const char* module, const char* fmt, va_list ap) {
  ScannerLog(15, Format(module, fmt, ap));
  return 1;
}

TIFF* OpenForWriting(const std::string& path, std::string& lastError) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &lastError);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, nullptr);
  TIFF* tif = TIFFOpenExt(path.c_str(), "w", options);
  TIFFOpenOptionsFree(options);
  return tif;
}

bool SetTags(TIFF* tif, const PageImage& page, int compression) {
  const bool color = page.bitsPerPixel == 24;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.bitsPerPixel == 1 ? 1 : 8) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, color ? 3 : 1) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height)) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.xDpi)) &&
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.yDpi)) &&
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (!ok) return false;

  if (page.bitsPerPixel == 1) return TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  if (compression == COMPRESSION_JPEG) {
    // Tables inside the strip: each strip is then a whole JPEG stream.
    ok = TIFFSetField(tif, TIFFTAG_JPEGQUALITY, kJpegQuality) && TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    if (color)
      return ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) &&
             TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    return ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  }
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE)
    ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  return ok && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, color ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
}

bool WriteRows(TIFF* tif, const PageImage& page) {
  // The encoder may change the row it is given (the predictor does), so it gets a copy.
  std::vector<uint8_t> row(page.BytesPerRow());
  for (int y = 0; y < page.height; ++y) {
    std::copy(page.Row(y), page.Row(y) + row.size(), row.begin());
    if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

void WriteTiffPage(const std::string& path, const PageImage& page, int compression) {
  std::string lastError;
  TIFF* tif = OpenForWriting(path, lastError);
  if (!tif) ThrowWriteError(path, lastError);
  const bool written = SetTags(tif, page, compression) && WriteRows(tif, page);
  TIFFClose(tif);
  if (!written || !lastError.empty()) ThrowWriteError(path, lastError.empty() ? "libtiff refused the page" : lastError);
}

}  // namespace folvex
