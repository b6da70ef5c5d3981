#pragma once
// A page of a TIFF file as the recogniser reads it: one bit a pixel (1 = black) for
// black-and-white pages, one grey byte a pixel for every other page.
#include <memory>

#include "pages/TiffHandle.h"

struct Pix;
struct Box;

namespace folvex::ocr_program {

struct PixDeleter {
  void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;
struct BoxDeleter {
  void operator()(Box* box) const;
};
using BoxPtr = std::unique_ptr<Box, BoxDeleter>;

// The current page of file, with its resolution (300 dpi when the page states none).
// Throws pages::PageError when the page cannot be read whole.
PixPtr ReadPageRaster(pages::TiffHandle& file);

// The page one bit a pixel, 1 where it is darker than darkBelow (a black-and-white page
// as it is). Throws std::runtime_error when memory runs out.
PixPtr InkOf(Pix* raster, int darkBelow);

// Grey levels below this are ink to the blank-page and skew checks.
constexpr int kInkBelow = 128;

}  // namespace folvex::ocr_program
