// The virtual scanner's demo pages read as text when recognised, so that a demo office
// with local text recognition shows a clean searchable PDF.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>

#include "TextPages.h"
#include "ocr_program/Recogniser.h"
#include "scanner/library/virtual/TestPageRenderer.h"

namespace folvex::ocr_program::testing {
namespace {

constexpr int kGrey = 1;  // TWPT_GRAY

TEST(DemoPages, ReadAsTheirTextAtTheUsualResolutions) {
  const std::vector<std::string> lines = {"Folvex Virtual Scanner", "PAGE 3", "SHEET 3 FRONT",
                                          "200 DPI  Gray  US Letter"};
  Recogniser recogniser("eng");
  for (const double dpi : {150.0, 200.0, 300.0}) {
    SCOPED_TRACE(dpi);
    const pages::PageImage page = scanner::library::RenderTestPageImage({215.9, 279.4, dpi, kGrey, 3, lines});
    PixPtr pix(pixCreate(page.width, page.height, 8));
    pixSetResolution(pix.get(), static_cast<int>(dpi), static_cast<int>(dpi));
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) pixSetPixel(pix.get(), x, y, page.Row(y)[x]);
    std::string read;
    for (const Word& word : recogniser.Read(pix.get(), false).words) read += word.text + " ";
    const std::vector<std::string> words = WordsOf(read);
    for (const std::string& line : lines)
      for (const std::string& word : WordsOf(line))
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << "'" << word << "' not in: " << read;
  }
}

}  // namespace
}  // namespace folvex::ocr_program::testing
