#pragma once
// Writes one page into the acquisition file in the format its extension names.
#include <string>

#include "ports/ScannerLibrary.h"
#include "scanner/library/PageImage.h"

namespace folvex {

// The TIFF compression for each pixel type: Group 4 for black and white, Deflate for
// grey and colour unless TWAIN_SetTiffCompression asked for another.
class TiffCompressions {
 public:
  // False when the code does not suit the pixel type (Group 4 is for one bit a pixel
  // only, JPEG for grey and colour only) or the TIFF library lacks the codec.
  bool Set(int pixelType, int compression);
  int For(const PageImage& page) const;

 private:
  int blackWhite_ = kTiffGroup4;
  int gray_ = kTiffDeflate;
  int color_ = kTiffDeflate;
};

struct PageFileOptions {
  int saveFormat = 0;  // TWFF value, for a path whose extension names no format
  TiffCompressions tiff;
};

// Writes the page (.tif/.tiff, .bmp, .jpg/.jpeg; any other extension in the save
// format) with its resolution. Throws a component error when the file cannot be
// written; no partial file is left behind.
void WritePageFile(const std::string& path, const PageImage& page, const PageFileOptions& options);

}  // namespace folvex
