// Separator sheets recognised on pages printed in the test and read by real Tesseract:
// the station's own sheet and sheets printed otherwise (sizes, fonts, places, turns,
// skew), against pages that only quote the phrase or hold few words.
#include "ocr_program/SeparatorSheets.h"

#include "OcrProgramTest.h"
#include "pages/TiffHandle.h"

namespace folvex::ocr_program::testing {
namespace {

// The phrase that every separator case prints. The negative cases also contain it, but only inside
// running text.
constexpr const char* kPhrase = "END OF SCAN JOB";

// Builds a 150 dpi page of the given lines, font and point size, placed left and top inches from
// the page's corner.
TextPage Printed(std::vector<std::string> lines, const std::string& font, int points, double left, double top) {
  TextPage page{std::move(lines)};
  page.dpi = 150;
  page.font = font;
  page.points = points;
  page.leftInches = left;
  page.topInches = top;
  return page;
}

// Takes the page by value and returns it with quarterTurns set, so a case can wrap Printed or
// Skewed output. A value of 2 is what the UpsideDown cases use.
TextPage Turned(TextPage page, int quarterTurns) {
  page.quarterTurns = quarterTurns;
  return page;
}

TextPage Skewed(TextPage page, double degrees) {
  page.skewDegrees = degrees;
  return page;
}

// One row of the table. The name becomes the test's suffix, autoRotate is passed to
// Recogniser::Read, and separator is the result IsSeparatorSheet must give.
struct SeparatorCase {
  const char* name;
  TextPage page;
  bool autoRotate;
  bool separator;
};

// Lets gtest print a failing case by its name rather than as the raw bytes of the whole struct.
void PrintTo(const SeparatorCase& sheet, std::ostream* out) { *out << sheet.name; }

class SeparatorSheets : public OcrProgramTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(SeparatorSheets, AreToldFromPagesByTheirWords) {
  const SeparatorCase& sheet = GetParam();
  const std::string path = (root_ / "page.tif").string();
  WriteTextPage(path, sheet.page);
  pages::TiffHandle tiff = pages::TiffHandle::ReadFile(path);
  const PixPtr raster = ReadPageRaster(tiff);
  // Static, so the English recogniser is built once and shared by every case of the suite instead
  // of being loaded for each page.
  static Recogniser recogniser("eng");

  // SeparatorReading is given both the raster and Read's result. The expectation only sees the
  // PageText it returns.
  const PageText text = SeparatorReading(recogniser, raster.get(), recogniser.Read(raster.get(), sheet.autoRotate));
  std::string read;
  // The words are joined only to show what Tesseract read when the expectation fails.
  for (const Word& word : text.words) read += word.text + " ";
  EXPECT_EQ(IsSeparatorSheet(text), sheet.separator) << "read: " << read;
}

// The sideways station sheet passes autoRotate false, so it must still be found without Read
// turning it. The last three cases either quote the phrase inside sentences or lack it, and must
// not count as separators.
INSTANTIATE_TEST_SUITE_P(
    Pages, SeparatorSheets,
    ::testing::Values(
        SeparatorCase{"TheStationsSheet", StationSeparatorSheet(), true, true},
        SeparatorCase{"TheStationsSheetUpsideDown", Turned(StationSeparatorSheet(), 2), true, true},
        SeparatorCase{"TheStationsSheetSidewaysWithoutAutoRotate", Turned(StationSeparatorSheet(), 1), false, true},
        SeparatorCase{"OnceLargeInAnotherFontTopLeft", Printed({kPhrase}, "DejaVu Sans", 30, 0.3, 0.8), true, true},
        SeparatorCase{"OnceSmallAtTheBottomRight", Printed({kPhrase}, "Liberation Serif", 11, 4.2, 2.8), true, true},
        SeparatorCase{"TurnedCounterClockwiseInSerif",
                      Turned(Printed({kPhrase, kPhrase}, "Liberation Serif", 20, 0.6, 1.0), 3), true, true},
        SeparatorCase{"SkewedFiveDegrees", Skewed(Printed({kPhrase}, "Liberation Sans", 20, 1.0, 1.6), 5), true, true},
        SeparatorCase{"SkewedBackFiveDegreesUpsideDown",
                      Turned(Skewed(Printed({kPhrase}, "Liberation Sans", 20, 1.0, 1.6), -5), 2), true, true},
        SeparatorCase{"ASentenceQuotingThePhrase",
                      Printed({"Lay the END OF SCAN JOB sheet between", "two documents of one stack."},
                              "Liberation Serif", 16, 0.5, 0.6),
                      true, false},
        SeparatorCase{"ThePhraseOnItsOwnLineInALetter",
                      Printed({"Dear customer, the last page of each", "stack carries the words", kPhrase,
                               "so that our scanner splits the stack."},
                              "Liberation Serif", 14, 0.4, 0.5),
                      true, false},
        SeparatorCase{"AFewOtherWords", Printed({"Signed in Lyon"}, "Liberation Serif", 16, 0.5, 1.0), true, false}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvex::ocr_program::testing
