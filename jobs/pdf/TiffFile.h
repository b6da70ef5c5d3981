#pragma once
// A TIFF file open for reading, whose libtiff messages are kept (never printed): the
// first error becomes the reason of the PdfError that a failed read throws.
#include <tiffio.h>

#include <cstdint>
#include <string>

namespace folvex {

class TiffFile {
 public:
  // Throws PdfError when the file cannot be opened or its first page read as TIFF.
  explicit TiffFile(const std::string& path);
  ~TiffFile();
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* get() const { return tif_; }
  const std::string& path() const { return path_; }

  // Makes the directory (page) at that file offset the current one.
  void GoTo(uint64_t directoryOffset);
  // Moves to the next page; false when there is none.
  bool Next();
  uint64_t CurrentOffset() const { return TIFFCurrentDirOffset(tif_); }

  // The first libtiff error since the last TakeError, or empty; forgets it.
  std::string TakeError();
  // The first libtiff warning since the last TakeWarning, or empty; forgets it.
  std::string TakeWarning();
  // Throws PdfError with the message and the libtiff error (or fallback when none).
  [[noreturn]] void Fail(const std::string& message, const std::string& fallback);

 private:
  static int OnError(TIFF*, void* self, const char* module, const char* fmt, va_list ap);
  static int OnWarning(TIFF*, void* self, const char* module, const char* fmt, va_list ap);

  std::string path_;
  std::string error_;
  std::string warning_;
  TIFF* tif_ = nullptr;
};

// True when the file starts as a TIFF (classic or BigTIFF, either byte order) does.
bool LooksLikeTiff(const std::string& path);

// Pages of the TIFF file; throws PdfError when it cannot be read. Strict also refuses a
// file whose chain of pages breaks off (a page that cannot be found), where otherwise the
// pages before the break are counted.
int CountTiffPages(const std::string& path, bool strict);

}  // namespace folvex
