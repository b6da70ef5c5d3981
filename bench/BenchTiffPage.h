#pragma once
// One page of a benchmark's input TIFF, stored as the station stores scanned pages:
// black and white as CCITT Group 4, colour as JPEG (quality 75) with its tables in the
// strip, one strip a page.
#include <tiffio.h>

#include "pages/PageLayout.h"

namespace folvex::bench {

// Writes the page as the next directory of tif; false when libtiff failed.
bool WriteBenchPage(TIFF* tif, const pages::PageImage& page);

}  // namespace folvex::bench
