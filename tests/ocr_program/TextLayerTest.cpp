// Where the invisible words land on the page as stored, whatever way up it was scanned,
// and how their text is coded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "TextPages.h"
#include "ocr_program/TextLayer.h"
#include "pages/TiffHandle.h"
#include "pdf/PageImages.h"
#include "pdf/PdfBuilder.h"

namespace folvex::ocr_program {
namespace {

using namespace std::string_literals;

struct TextMatrix {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  double stretch = 0;  // Tz of the first word, in per cent
};

// The text matrix of the first line in a text layer, and its first word's stretch.
TextMatrix FirstMatrix(const std::string& content) {
  const size_t bt = content.find("Tf\n");
  std::istringstream in(content.substr(bt + 3));
  TextMatrix m;
  std::string op;
  in >> m.a >> m.b >> m.c >> m.d >> m.e >> m.f >> op >> m.stretch;
  return m;
}

// A 400 x 200 pixel page at 144 dpi (200 x 100 points) with one word whose upright box
// is given; the matrix says where the baseline starts and which way the text runs.
struct Case {
  int quarterTurns;
  StoredPage stored;
  Word word;
  double originX, originY;  // points
  double runX, runY;        // sign of the text's direction
};

class WordPlacement : public ::testing::TestWithParam<Case> {};

TEST_P(WordPlacement, StartsAtTheWordsBaselineAndRunsAlongIt) {
  const Case& c = GetParam();
  PageText text;
  text.quarterTurns = c.quarterTurns;
  text.words = {c.word};
  const TextMatrix m = FirstMatrix(TextLayerContent(text, c.stored));
  EXPECT_NEAR(m.e, c.originX, 0.01);
  EXPECT_NEAR(m.f, c.originY, 0.01);
  // The word is 4 glyphs of half an em at its size (the space after it not counted): stretched to the box's length
  // along the baseline.
  const double length = std::hypot(m.a, m.b) * 4 * 0.5 * m.stretch / 100;
  EXPECT_NEAR(length, std::hypot(c.word.right - c.word.left, c.word.baseRight - c.word.baseLeft) * 72.0 / 144, 0.2);
  EXPECT_GT(m.a * c.runX + m.b * c.runY, 0);
}

// The word "Word" at x 100..200, y 50..100 of the upright page; the baseline lies a
// fifth of the box above its bottom (y 90).
INSTANTIATE_TEST_SUITE_P(EveryQuarterTurn, WordPlacement,
                         ::testing::Values(
                             // Upright as stored: origin (100, 90) px -> (50, (200 - 90) / 2) pt, running right.
                             Case{0, {400, 200, 144, 144}, {"Word", 100, 50, 200, 100}, 50, 55, 1, 0},
                             // Stored upside down (turned twice to stand upright): the point maps to
                             // (400 - 100, 200 - 90) px and the text runs to the left.
                             Case{2, {400, 200, 144, 144}, {"Word", 100, 50, 200, 100}, 150, 45, -1, 0},
                             // Stored 200 x 400, turned once clockwise to stand upright (400 x 200): upright
                             // (100, 90) was stored at (90, 400 - 100) px; the text runs up the stored page.
                             Case{1, {200, 400, 144, 144}, {"Word", 100, 50, 200, 100}, 45, 50, 0, 1},
                             // Turned three times clockwise to stand upright: upright (100, 90) was stored at
                             // (110, 100) px; the text runs down the stored page.
                             Case{3, {200, 400, 144, 144}, {"Word", 100, 50, 200, 100}, 55, 150, 0, -1},
                             // A baseline measured by recognition, rising to the right: the word
                             // starts on it at (100, 96) px and runs along it, up the page.
                             Case{0, {400, 200, 144, 144}, {"Word", 100, 50, 200, 100, 1, 96, 86, 40}, 50, 52, 10, 1}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           if (info.param.word.lineHeight > 0) return std::string("MeasuredBaseline");
                           return "QuarterTurns" + std::to_string(info.param.quarterTurns);
                         });

TEST(TextLayer, NoWordsNoLayer) { EXPECT_EQ(TextLayerContent(PageText{}, StoredPage{400, 200, 144, 144}), ""); }

TEST(TextLayer, WordsOfALineFollowTheFirstOnTheirOwnBaselinesAndAreInvisible) {
  PageText text;
  // At 72 dpi (pixels are points) on a page 200 high: a line of two words of size 20
  // whose second word stands 2 lower, and a second line.
  text.words = {{"Été", 10, 10, 50, 30, 1, 26, 26, 20},
                {"(x)", 60, 15, 90, 30, 1, 28, 28, 20},
                {"Fin", 10, 50, 40, 70, 2, 66, 66, 20}};
  const std::string content = TextLayerContent(text, StoredPage{400, 200, 72, 72});
  // Two-byte codes; a space ends every word.
  EXPECT_EQ(content,
            "BT 3 Tr /F 1 Tf\n"
            "20 0 0 20 10 174 Tm 133 Tz(\0\xC9\0t\0\xE9\0 )Tj 2.5 -0.1 Td 100 Tz(\0\\(\0x\0\\)\0 )Tj\n"
            "20 0 0 20 10 134 Tm 100 Tz(\0F\0i\0n\0 )Tj\n"
            "ET\n"s);
}

TEST(TextLayer, EveryCharacterIsItsCodePointInTwoBytes) {
  const struct {
    std::string utf8;
    std::string codes;
  } cases[] = {
      {"Fa", "\0F\0a"s},
      {"\xC5\x99\xC3\xA9", "\x01\x59\x00\xE9"s},  // řé
      {"\xE2\x82\xAC", "\x20\xAC"},               // €
      {"\xE4\xB8\xAD", "\x4E\x2D"},               // a CJK character
      {"\xF0\x9F\x98\x80", "\xFF\xFD"},           // beyond U+FFFF
      {"\xC3", "\xFF\xFD"},                       // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphlessCodes(c.utf8), c.codes) << c.utf8;
}

TEST(TextLayer, UprightRotationIsClockwiseDegrees) {
  EXPECT_EQ(UprightRotation(0), 0);
  EXPECT_EQ(UprightRotation(1), 90);
  EXPECT_EQ(UprightRotation(2), 180);
  EXPECT_EQ(UprightRotation(3), 270);
}


// A speck right before a word is read as a letter of its own ("i"), its box almost
// touching the word's: text extraction keeps the two apart, so the word is still found.
TEST(TextLayer, ASpeckReadAsALetterStaysApartFromTheWordBesideIt) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("folvex speck " + std::to_string(getpid()));
  fs::create_directories(work);
  testing::TextPage blank;
  blank.lines = {};
  testing::WriteTextPage((work / "page.tif").string(), blank);
  PageText text;
  // 200 dpi, a line 40 pixels high: the speck's box ends 1 pixel before the word's.
  text.words = {{"Paid", 100, 100, 180, 140, 1, 132, 132, 40},
                {"i", 199, 104, 206, 140, 1, 132, 132, 40},
                {"invoice", 207, 100, 340, 140, 1, 132, 132, 40},
                {"today", 355, 100, 450, 140, 1, 132, 132, 40}};
  const std::string pdf = (work / "speck.pdf").string();
  {
    pages::TiffHandle file = pages::TiffHandle::ReadFile((work / "page.tif").string());
    pdf::PdfImage image = pdf::ReadTiffPageImage(file);
    pdf::PdfBuilder builder(pdf, "speck", pdf::PdfBuilder::Start::kNew, pdf::SystemStamps());
    builder.AddPage(image,
                    pdf::PdfPageOverlay{0, TextLayerContent(text, StoredPage{image.width, image.height, 200, 200})});
    builder.Commit();
  }
  const testing::CommandResult raw = testing::RunCommand("pdftotext -raw " + testing::Quoted(pdf) + " -");
  EXPECT_EQ(raw.status, 0);
  EXPECT_NE(raw.output.find("Paid i invoice today"), std::string::npos) << raw.output;
  fs::remove_all(work);
}

}  // namespace
}  // namespace folvex::ocr_program
