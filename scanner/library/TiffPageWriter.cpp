// The TIFF encoder: one page, one strip, so that a Group 4 or JPEG page can be carried
// into a PDF unchanged. The strip is written out as it fills, in pieces of a small
// buffer, never held whole: libtiff's codecs encode Group 4, Deflate and the others;
// a JPEG strip is a whole JPEG stream of our own (libtiff's JPEG codec would optimise
// its Huffman tables and so hold the whole page). libtiff's messages go to the log,
// never to stderr.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scanner/library/JpegStream.h"
#include "scanner/library/PageWriters.h"
#include "scanner/library/ScannerLog.h"

namespace folvex {

namespace {

// The compressed data waiting to be written out.
constexpr tmsize_t kOutputBuffer = 256 * 1024;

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

bool SetTags(TIFF* tif, const PageShape& page, int compression) {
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
    // No JPEGTables: each strip is a whole JPEG stream. Colour is YCbCr with the
    // chroma halved both ways, as JpegStream compresses it.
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

class TiffEncoder : public PageEncoder {
 public:
  TiffEncoder(int fd, const PageShape& shape) : fd_(fd), row_(shape.BytesPerRow()) {}

  ~TiffEncoder() override {
    jpeg_.reset();
    if (tif_) TIFFClose(tif_);
    if (fd_ >= 0) close(fd_);
  }

  void Open(const std::string& name, const PageShape& shape, int compression) {
    // libtiff closes a copy of the descriptor; closing ours tells whether the data
    // reached the file.
    const int tiffFd = dup(fd_);
    if (tiffFd < 0) throw PageWriteFailure(std::strerror(errno));
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &lastError_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, nullptr);
    tif_ = TIFFFdOpenExt(tiffFd, name.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tif_) {
      close(tiffFd);
      Fail("libtiff could not start the file");
    }
    // Without a buffer of its own libtiff sets one aside as large as the whole strip.
    if (!SetTags(tif_, shape, compression) || !TIFFWriteBufferSetup(tif_, nullptr, kOutputBuffer))
      Fail("libtiff refused the page");
    if (compression == COMPRESSION_JPEG) {
      // The stream goes into strip 0 piece by piece, each appended to the last.
      jpeg_ = std::make_unique<JpegStream>(shape, false, [this](const uint8_t* data, size_t size) {
        if (TIFFWriteRawStrip(tif_, 0, const_cast<uint8_t*>(data), static_cast<tmsize_t>(size)) >= 0)
          return std::string();
        return lastError_.empty() ? std::string("libtiff could not write the strip") : lastError_;
      });
      jpeg_->Start();
    }
  }

  void Row(const uint8_t* row) override {
    if (jpeg_) return jpeg_->Row(row);
    // The encoder may change the row it is given (the predictor does), so it gets a copy.
    std::copy(row, row + row_.size(), row_.begin());
    if (TIFFWriteScanline(tif_, row_.data(), next_++, 0) < 0 || !lastError_.empty()) Fail("libtiff refused a row");
  }

  void Finish() override {
    if (jpeg_) jpeg_->Finish();
    const bool written = TIFFWriteDirectory(tif_) != 0;
    TIFFClose(tif_);
    tif_ = nullptr;
    if (!written || !lastError_.empty()) Fail("libtiff refused the page");
    const int fd = fd_;
    fd_ = -1;
    CloseOrFail(fd);
  }

 private:
  // Fails with libtiff's own reason when it gave one.
  [[noreturn]] void Fail(const char* otherwise) { throw PageWriteFailure(lastError_.empty() ? otherwise : lastError_); }

  int fd_;
  TIFF* tif_ = nullptr;
  std::string lastError_;
  std::vector<uint8_t> row_;
  uint32_t next_ = 0;
  std::unique_ptr<JpegStream> jpeg_;
};

}  // namespace

std::unique_ptr<PageEncoder> OpenTiffEncoder(int fd, const std::string& name, const PageShape& shape, int compression) {
  auto encoder = std::make_unique<TiffEncoder>(fd, shape);
  encoder->Open(name, shape, compression);
  return encoder;
}

}  // namespace folvex
