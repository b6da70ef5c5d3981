#pragma once
// Encodes rows into a TIFF page of one strip, so that its data can be carried into a
// PDF or another TIFF file unchanged. The strip is written out as it fills, in pieces of
// a small buffer, never held whole: libtiff's codecs encode Group 4, Deflate and the
// others; a JPEG strip is a whole JPEG stream of our own (libtiff's JPEG codec would
// optimise its Huffman tables and so hold the whole page).
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/JpegEncoder.h"
#include "pages/PageLayout.h"
#include "pages/TiffHandle.h"

namespace folvex::pages {

class TiffStripEncoder {
 public:
  // Starts the page in a handle open for writing (which must outlive the encoder), with
  // a TIFF compression code and the resolution (left out when not Known()). Throws
  // PageError when libtiff refuses the page.
  TiffStripEncoder(TiffHandle& file, const PageShape& shape, int compression, const Resolution& dpi,
                   const MessageLog& log = {});
  ~TiffStripEncoder();
  // The next row, top first, packed as in PageShape. Throws PageError.
  void Row(const uint8_t* row);
  // Writes the page's directory. Throws PageError.
  void Finish();

 private:
  [[noreturn]] void Fail(const char* otherwise);

  TiffHandle& file_;
  std::vector<uint8_t> row_;
  uint32_t next_ = 0;
  std::unique_ptr<JpegEncoder> jpeg_;
};

// The one-strip TIFF page of the rows a caller feeds, in memory: Group 4 at one bit a
// pixel, Deflate for grey and colour.
class MemoryTiffEncoder {
 public:
  MemoryTiffEncoder(const PageShape& shape, const Resolution& dpi);
  // Rows past the page's height are ignored.
  void Row(const uint8_t* row);
  // The file's bytes. Throws PageError when rows are missing.
  std::string Finish();

 private:
  PageShape shape_;
  TiffHandle file_;
  TiffStripEncoder encoder_;
  int rows_ = 0;
};

}  // namespace folvex::pages
