#pragma once
// Writes one page into the acquisition file in the format its extension names, as
// the page's rows arrive.
#include <memory>
#include <string>

#include "pages/PageLayout.h"
#include "ports/ScannerLibrary.h"

namespace folvex::pages {
class PageEncoder;
}  // namespace folvex::pages

namespace folvex::scanner::library {

// The TIFF compression for each pixel type: Group 4 for black and white, Deflate for
// grey and colour unless TWAIN_SetTiffCompression asked for another.
class TiffCompressions {
 public:
  // False when the code does not suit the pixel type (Group 4 is for one bit a pixel
  // only, JPEG for grey and colour only) or the TIFF library lacks the codec.
  bool Set(int pixelType, int compression);
  int For(const pages::PageShape& page) const;

 private:
  int blackWhite_ = kTiffGroup4;
  int gray_ = kTiffDeflate;
  int color_ = kTiffDeflate;
};

struct PageFileOptions {
  int saveFormat = 0;  // TWFF value, for a path whose extension names no format
  TiffCompressions tiff;
};

// One page into one file (.tif/.tiff, .bmp, .jpg/.jpeg; any other extension in the
// save format), with its resolution. The rows go into a partial file beside it,
// path + ".part", which takes the file's place at Finish: a page that is not finished
// leaves neither a partial file nor a change to the file. Each step throws a component
// error when the file cannot be written.
class PageFileWriter {
 public:
  PageFileWriter(std::string path, const PageFileOptions& options);
  ~PageFileWriter();
  PageFileWriter(const PageFileWriter&) = delete;
  PageFileWriter& operator=(const PageFileWriter&) = delete;

  void Begin(const pages::PageShape& shape);
  void Row(const uint8_t* row);
  // Completes the page and puts it in the file's place.
  void Finish();

 private:
  [[noreturn]] void Fail(const std::string& reason);

  std::string path_;
  std::string partial_;
  PageFileOptions options_;
  std::unique_ptr<pages::PageEncoder> encoder_;
};

// Writes a page held in memory through a PageFileWriter.
void WritePageFile(const std::string& path, const pages::PageImage& page, const PageFileOptions& options);

}  // namespace folvex::scanner::library
