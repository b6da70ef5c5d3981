#pragma once
// Reading BMP pages: uncompressed, at 1, 4, 8, 24 or 32 bits a pixel, bottom-up or
// top-down. One bit a pixel stays black and white; a grey palette gives grey; any other
// palette gives colour.
#include <memory>
#include <string>

#include "pages/PageLayout.h"

namespace folvex::pages {

class BmpReader {
 public:
  // Reads the header of the file's bytes. Throws a kContent PageError when they are not
  // a BMP page this reader handles or are cut short.
  explicit BmpReader(std::string bytes);
  ~BmpReader();
  BmpReader(BmpReader&&) noexcept;

  // Bits per pixel as the file holds them: 1, 8 (a palette) or 24.
  int BitsPerPixel() const;
  // The shape of the rows that Decode gives.
  PageShape Rows() const;
  Resolution Dpi() const;
  void Decode(const RowSink& sink) const;

 private:
  struct Page;
  std::unique_ptr<Page> page_;
};

}  // namespace folvex::pages
