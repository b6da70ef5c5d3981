#pragma once
// The first page of a TIFF file as a page in memory of a chosen depth, whatever the file
// stores (Group 4, JPEG, grey, colour, palettes): for a device that feeds pages it was
// given rather than pages it draws.
#include <string>

#include "pages/PageLayout.h"

namespace folvex::pages {

// bitsPerPixel: 1 (black where the page is darker than mid-grey), 8 or 24. The page keeps
// its size and resolution (300 dpi when it states none). Throws PageError.
PageImage ReadPageFile(const std::string& path, int bitsPerPixel);

}  // namespace folvex::pages
