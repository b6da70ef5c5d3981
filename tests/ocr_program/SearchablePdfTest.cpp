// The searchable PDF made by real Tesseract from pages printed in the test: the words
// are found by pdftotext, the page images go in unchanged, a page scanned upside down is
// shown upright.
#include "ocr_program/SearchablePdf.h"

#include <iterator>
#include <sstream>

#include "OcrProgramTest.h"
#include "ocr_program/Recognisers.h"
#include "tests/pdf/PdfArchiveCheck.h"

namespace folvex::ocr_program::testing {
namespace {

const std::vector<std::string> kEnglish = {"Invoice number 4471 for office supplies", "Please pay within thirty days"};
const std::vector<std::string> kFrench = {"Facture pour le bureau de Lyon", "Merci de payer avant la fin du mois",
                                          "Le trésorier a été prévenu"};

class SearchablePdf : public OcrProgramTest {
 protected:
  std::string Page(const std::string& name, const TextPage& page) {
    const std::string path = (root_ / name).string();
    WriteTextPage(path, page);
    return path;
  }
  std::string pdf() const { return (root_ / "out.pdf").string(); }
  // Builds the pages into out.pdf; the number of pages it holds.
  int Write(const PdfRequest& request, Recognisers& recogniser) {
    const JobDocuments documents = WriteSearchablePdf(request, recogniser, [&](int) { return pdf(); });
    EXPECT_EQ(documents.paths.size(), 1u);
    return documents.Pages();
  }
};

TEST_F(SearchablePdf, EnglishAndFrenchPagesAreSearchableAndKeepTheirImageBytes) {
  const std::string bw = Page("bw.tif", TextPage{kEnglish});
  TextPage colourPage{kFrench};
  colourPage.colour = true;
  const std::string colour = Page("colour.tif", colourPage);

  Recognisers english("eng", 1);
  ASSERT_EQ(Write({{bw}, "Invoice 4471 \xE2\x80\x94 \xC3\xA9t\xC3\xA9", false}, english), 1);
  EXPECT_TRUE(HasWords(PdfWords(pdf()), kEnglish));
  const std::string english_pdf = FileText(pdf());
  EXPECT_NE(english_pdf.find(RawStrip(bw)), std::string::npos) << "the Group 4 data is not in the PDF as stored";
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf())).status, 0);
  EXPECT_EQ(::folvex::test::PdfArchiveProblems(pdf()), std::vector<std::string>{});
  EXPECT_NE(PdfInfo(pdf()).find("Title: Invoice 4471 \xE2\x80\x94 \xC3\xA9t\xC3\xA9"), std::string::npos);

  Recognisers french("fra", 1);
  ASSERT_EQ(Write({{colour}, "", false}, french), 1);
  EXPECT_TRUE(HasWords(PdfWords(pdf()), kFrench));
  EXPECT_NE(FileText(pdf()).find(RawStrip(colour)), std::string::npos) << "the JPEG data is not in the PDF as stored";
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf())).status, 0);
}

TEST_F(SearchablePdf, LettersBeyondWinAnsiAreFoundAsReadInAnEmbeddedFontWithAUnicodeMap) {
  // Czech: ř, ů, ě, ť and ď are in no single-byte PDF encoding.
  const std::vector<std::string> czech = {"Příliš žluťoučký kůň úpěl", "ďivé ódy před řekou"};
  Recognisers reader("ces", 1);
  ASSERT_EQ(Write({{Page("czech.tif", TextPage{czech})}, "", false}, reader), 1);
  EXPECT_TRUE(HasWords(PdfWords(pdf()), czech));
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf())).status, 0);
  // Every font embedded and mapped to Unicode: "yes" in pdffonts' columns "emb" and "uni"
  // (fifth and third from the right).
  const CommandResult fonts = RunCommand("pdffonts " + Quoted(pdf()) + " | tail -n +3");
  ASSERT_EQ(fonts.status, 0);
  std::istringstream rows(fonts.output);
  int count = 0;
  for (std::string row; std::getline(rows, row); ++count) {
    std::istringstream in(row);
    const std::vector<std::string> columns{std::istream_iterator<std::string>(in), {}};
    ASSERT_GE(columns.size(), 5u) << row;
    EXPECT_EQ(columns[columns.size() - 5], "yes") << row;
    EXPECT_EQ(columns[columns.size() - 3], "yes") << row;
  }
  EXPECT_EQ(count, 1);
}

TEST_F(SearchablePdf, APageScannedUpsideDownOrSidewaysIsShownUpright) {
  TextPage upsideDown{kEnglish};
  upsideDown.quarterTurns = 2;
  TextPage sideways{kEnglish};
  sideways.quarterTurns = 1;  // the sheet lay turned clockwise on the scanner
  const std::vector<std::string> files = {Page("upside-down.tif", upsideDown), Page("sideways.tif", sideways)};
  Recognisers english("eng", 1);

  ASSERT_EQ(Write({files, "", true}, english), 2);
  const std::string info = PdfInfo(pdf());
  EXPECT_NE(info.find("Page 1 rot: 180"), std::string::npos) << info;
  EXPECT_NE(info.find("Page 2 rot: 270"), std::string::npos) << info;
  // Upright, the text reads in its order: the first line's words before the second's.
  const std::vector<std::string> words = PdfWords(pdf());
  EXPECT_TRUE(HasWords(words, kEnglish));
  const auto at = [&](const std::string& word) { return std::find(words.begin(), words.end(), word) - words.begin(); };
  EXPECT_LT(at("invoice"), at("thirty"));
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf())).status, 0);

  // Without AutoRotate the page is shown as it was scanned.
  ASSERT_EQ(Write({{files[0]}, "", false}, english), 1);
  EXPECT_NE(PdfInfo(pdf()).find("Page 1 rot: 0"), std::string::npos) << PdfInfo(pdf());
}

}  // namespace
}  // namespace folvex::ocr_program::testing
