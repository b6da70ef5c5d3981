// Pages scanned askew, printed in the test and read by real Tesseract: every line is
// recognised, the page is shown straight (rendered, its lines are level) with its image
// data as scanned or askew as scanned, and pdftotext reads the lines in their order, the
// words of each parted by spaces.
#include "ocr_program/Deskew.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "OcrProgramTest.h"
#include "ocr_program/Recognisers.h"
#include "ocr_program/SearchablePdf.h"

namespace folvex::ocr_program::testing {
namespace {

const std::vector<std::string> kNineLines = {
    "The harbour office opened on Monday morning", "Seven crates of paper arrived from Lyon",
    "The invoice was paid within thirty days",     "Our clerk counted every box twice",
    "Winter hours begin in the first week",        "Please sign the delivery note below",
    "The printer needs a new drum soon",           "Letters go out before noon each day",
    "Questions reach the front desk by phone"};

// The skew of the PDF's first page as a viewer shows it (rendered at 150 dpi), in
// degrees either way.
double ShownSkew(const std::string& pdf, const std::string& prefix) {
  RunCommand("pdftoppm -r 150 -gray -singlefile " + Quoted(pdf) + " " + Quoted(prefix));
  const PixPtr shown(pixRead((prefix + ".pgm").c_str()));
  if (!shown) return 99;
  const PixPtr bits(pixThresholdToBinary(shown.get(), 128));
  l_float32 angle = 99, confidence = 0;
  pixFindSkewSweepAndSearch(bits.get(), &angle, &confidence, 2, 1, 10.0f, 0.5f, 0.01f);
  return confidence > 0 ? std::fabs(angle) : 99;
}

// How many of the lines pdftotext -raw gives whole, in lower case, a single space between
// their words.
int LinesGivenWhole(const std::string& pdf) {
  std::string raw = RunCommand("pdftotext -raw " + Quoted(pdf) + " -").output;
  std::transform(raw.begin(), raw.end(), raw.begin(), [](unsigned char c) { return std::tolower(c); });
  int whole = 0;
  for (std::string line : kNineLines) {
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    whole += raw.find(line) != std::string::npos ? 1 : 0;
  }
  return whole;
}

// Every line read: all its words but at most one misread letter group ("rn" as "m"),
// which Tesseract makes on straight black-and-white pages too.
::testing::AssertionResult EveryLineRead(const std::vector<std::string>& pdfWords) {
  size_t found = 0, total = 0;
  std::string missing;
  for (const std::string& line : kNineLines) {
    size_t lineFound = 0;
    const std::vector<std::string> words = WordsOf(line);
    for (const std::string& word : words) {
      if (std::find(pdfWords.begin(), pdfWords.end(), word) != pdfWords.end())
        ++lineFound;
      else
        missing += " '" + word + "'";
    }
    if (lineFound + 1 < words.size()) return ::testing::AssertionFailure() << "line not read: " << line;
    found += lineFound;
    total += words.size();
  }
  const double recall = double(found) / total;
  if (recall < 0.95) return ::testing::AssertionFailure() << "word recall " << recall << "; missing:" << missing;
  return ::testing::AssertionSuccess() << "word recall " << recall;
}

class StraightPages : public OcrProgramTest, public ::testing::WithParamInterface<double> {};

TEST_P(StraightPages, AreReadWholeAndShownStraightWithTheirImageAsScanned) {
  const double degrees = GetParam();
  TextPage page{kNineLines};
  page.dpi = 200;
  page.widthInches = 7;
  page.heightInches = 4.4;
  page.skewDegrees = degrees;
  const std::string scan = (root_ / "askew.tif").string();
  WriteTextPage(scan, page);
  static Recognisers recogniser("eng", 1);
  const std::string pdf = (root_ / "out.pdf").string();

  for (const bool autoRotate : {true, false}) {
    SCOPED_TRACE(autoRotate ? "AutoRotate on" : "AutoRotate off");
    ASSERT_EQ(WriteSearchablePdf({{scan}, "", autoRotate}, recogniser, [&](int) { return pdf; }).Pages(), 1);
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf)).status, 0);
    EXPECT_NE(FileText(pdf).find(RawStrip(scan)), std::string::npos) << "the image data is not the scan's";
    const std::vector<std::string> words = PdfWords(pdf);
    EXPECT_TRUE(EveryLineRead(words));
    // Extracted with spaces between the words, line by line, whichever way it is shown
    // (two lines may lose a word to a misread letter group, "rn" read as "m").
    EXPECT_GE(LinesGivenWhole(pdf), 7);
    if (!autoRotate) {
      // Shown as scanned: every word where the askew image shows it.
      EXPECT_NEAR(ShownSkew(pdf, (root_ / "shown").string()), std::fabs(degrees), 0.3);
      continue;
    }
    // Line by line in order: the first word of each line after the first word of the one before.
    size_t at = 0;
    for (const std::string& line : kNineLines) {
      const auto found = std::find(words.begin() + at, words.end(), WordsOf(line).front());
      EXPECT_NE(found, words.end()) << "out of order: " << line;
      if (found != words.end()) at = found - words.begin();
    }
    EXPECT_NEAR(ShownSkew(pdf, (root_ / "shown").string()), 0, 0.3);
  }
}

INSTANTIATE_TEST_SUITE_P(Degrees, StraightPages, ::testing::Values(1.5, 2.5, 4.0, -3.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           const int tenths = static_cast<int>(std::lround(info.param * 10));
                           return (tenths < 0 ? "Minus" : "") + std::to_string(std::abs(tenths) / 10) + "point" +
                                  std::to_string(std::abs(tenths) % 10);
                         });

}  // namespace
}  // namespace folvex::ocr_program::testing
