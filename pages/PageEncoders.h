#pragma once
// Encoders that write a page into an open file as its rows arrive, one for each format:
// TIFF (one strip), BMP and JPEG (JFIF). Each throws PageError when the file cannot be
// written (kFile) or the library refuses the page (kContent).
#include <cstdint>
#include <memory>
#include <string>

#include "pages/MessageLog.h"
#include "pages/PageLayout.h"

namespace folvex::pages {

class PageEncoder {
 public:
  virtual ~PageEncoder() = default;
  // The next row, top row first, packed as in PageShape.
  virtual void Row(const uint8_t* row) = 0;
  // Completes the page and closes the file.
  virtual void Finish() = 0;
};

// Each takes the file descriptor over: it is closed by Finish or by the encoder's end.
// name names the file in messages; log receives libtiff's and libjpeg's messages.
std::unique_ptr<PageEncoder> OpenTiffEncoder(int fd, const std::string& name, const PageShape& shape, int compression,
                                             const MessageLog& log = {});
std::unique_ptr<PageEncoder> OpenBmpEncoder(int fd, const PageShape& shape);
std::unique_ptr<PageEncoder> OpenJpegEncoder(int fd, const PageShape& shape, const MessageLog& log = {});

// Whether this libtiff can encode the compression scheme.
bool CodecConfigured(int compression);

}  // namespace folvex::pages
