#pragma once
// A black-and-white A4 page filled margin to margin with small print: words of
// pseudo-random letters and digits (letters of 14 pixels, lines 20 pixels apart: about 5
// point type at 300 dpi), every line full; the hardest kind of page for Group 4. Pages
// of different seeds differ.
#include "pages/PageLayout.h"

namespace folvex::bench {

pages::PageImage DensePrintPage(double dpi, int seed);

}  // namespace folvex::bench
