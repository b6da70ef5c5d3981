#pragma once
// Encodes rows into a TIFF page of one strip: CCITT Group 4 at one bit a pixel,
// Deflate (lossless) for grey and colour. For pages whose own data cannot be carried
// over as it is.
#include <string>

#include "jobs/imaging/AcquiredPage.h"
#include "jobs/imaging/MemoryTiff.h"
#include "jobs/imaging/TiffPage.h"

namespace folvex {

class PageEncoder {
 public:
  // path names the page in messages.
  PageEncoder(const RowShape& shape, const Resolution& dpi, const std::string& path);
  // Rows in order, top first.
  void AddRow(const uint8_t* row);
  // The encoded page. Throws when libtiff failed on the way.
  TiffPage Finish();

 private:
  RowShape shape_;
  std::string path_;
  MemoryTiff tiff_;
  std::string row_;  // the encoder may change the row it is given
  uint32_t next_ = 0;
  bool failed_ = false;
};

}  // namespace folvex
