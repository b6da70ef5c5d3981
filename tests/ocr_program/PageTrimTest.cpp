// Trimming as the ticket asks, on pages printed in the test and read by real Tesseract:
// the kept pixels are the scan's (bit for bit, JPEG blocks untouched), the cut part
// leaves neither rows nor words, pages that need no cut keep their bytes.
#include "ocr_program/PageTrim.h"

#include <leptonica/allheaders.h>
#include <turbojpeg.h>

#include "OcrProgramTest.h"
#include "pdf/PageImages.h"
#include "ocr_program/Recognisers.h"
#include "ocr_program/SearchablePdf.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

const std::vector<std::string> kStatement = {"Quarterly statement of the harbour office", "Balance carried over",
                                             "Confidential annex"};

// A Legal sheet with a line in its last three inches.
TextPage LegalSheet(bool colour) {
  TextPage page{kStatement};
  page.dpi = 150;
  page.colour = colour;
  page.widthInches = 8.5;
  page.heightInches = 14;
  page.lineStepInches = 6;  // lines at 0.5, 6.5 and 12.5 in
  return page;
}

PixPtr Raster(const std::string& tiff) {
  pages::TiffHandle file = pages::TiffHandle::ReadFile(tiff);
  return ReadPageRaster(file);
}

// The decoded RGB pixels of a JPEG stream, and its size.
struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};
Decoded DecodeJpeg(const std::string& jpeg) {
  Decoded out;
  tjhandle handle = tjInitDecompress();
  int subsampling = 0, colours = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  if (tjDecompressHeader3(handle, bytes, jpeg.size(), &out.width, &out.height, &subsampling, &colours) == 0) {
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    if (tjDecompress2(handle, bytes, jpeg.size(), out.rgb.data(), out.width, 0, out.height, TJPF_RGB, 0) != 0)
      out.rgb.clear();
  }
  tjDestroy(handle);
  return out;
}

class PageTrimming : public OcrProgramTest {
 protected:
  std::string Page(const std::string& name, const TextPage& page) {
    const std::string path = (root_ / name).string();
    WriteTextPage(path, page);
    return path;
  }
  std::string Pdf(const std::vector<std::string>& pages, Trimming trimming) {
    const std::string pdf = (root_ / "out.pdf").string();
    static Recognisers recogniser("eng", 1);
    PdfRequest request{pages, "", false, trimming};
    EXPECT_EQ(WriteSearchablePdf(request, recogniser, [&](int) { return pdf; }).Pages(), int(pages.size()));
    return pdf;
  }
  // The images of the PDF as pdfimages gives them (Group 4 as TIFF, JPEG as it is).
  std::vector<std::string> Images(const std::string& pdf) {
    fs::create_directories(root_ / "images");
    RunCommand("pdfimages -tiff -j " + Quoted(pdf) + " " + Quoted((root_ / "images" / "img").string()));
    std::vector<std::string> files;
    for (const std::string& name : EntriesOf(root_ / "images")) files.push_back((root_ / "images" / name).string());
    return files;
  }
};

TEST_F(PageTrimming, LegalPagesAreCutToTheirTopElevenInchesAndLetterPagesStayAsScanned) {
  const std::string bw = Page("bw.tif", LegalSheet(false));
  const std::string colour = Page("colour.tif", LegalSheet(true));
  TextPage letterSheet = LegalSheet(false);
  letterSheet.heightInches = 11;
  letterSheet.lines.pop_back();
  const std::string letter = Page("letter.tif", letterSheet);

  const std::string pdf = Pdf({bw, colour, letter}, Trimming::kLegalToLetter);
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf)).status, 0);
  const std::string info = PdfInfo(pdf);
  for (const char* page : {"Page 1 size: 612 x 792 pts", "Page 2 size: 612 x 792 pts", "Page 3 size: 612 x 792 pts"})
    EXPECT_NE(info.find(page), std::string::npos) << info;
  const std::vector<std::string> words = PdfWords(pdf);
  EXPECT_TRUE(HasWords(words, {kStatement[0], kStatement[1]}));
  EXPECT_EQ(std::count(words.begin(), words.end(), "confidential"), 0) << "a word of the cut part is in the PDF";
  EXPECT_NE(FileText(pdf).find(RawStrip(letter)), std::string::npos) << "the Letter page's data changed";

  const std::vector<std::string> images = Images(pdf);
  ASSERT_EQ(images.size(), 3u) << ::testing::PrintToString(images);
  // Black and white: the pixels are the scan's top 1650 rows, bit for bit.
  const PixPtr scanned = Raster(bw);
  Box* top = boxCreate(0, 0, 1275, 1650);
  const PixPtr expected(pixClipRectangle(scanned.get(), top, nullptr));
  boxDestroy(&top);
  const PixPtr kept = Raster(images[0]);
  ASSERT_EQ(pixGetHeight(kept.get()), 1650);
  l_int32 same = 0;
  pixEqual(kept.get(), expected.get(), &same);
  EXPECT_TRUE(same) << "the kept black-and-white pixels differ from the scan's";

  // Colour: the kept JPEG decodes to the scan's pixels (the last row of blocks aside,
  // where the decoder smooths against what follows): its blocks were not coded again.
  pages::TiffHandle colourFile = pages::TiffHandle::ReadFile(colour);
  const Decoded original = DecodeJpeg(pdf::ReadTiffPageImage(colourFile).data);
  const Decoded cut = DecodeJpeg(FileText(images[1]));
  ASSERT_EQ(cut.height, 1650);
  ASSERT_EQ(cut.width, original.width);
  const size_t compared = static_cast<size_t>(cut.width) * 3 * (1650 - 16);
  EXPECT_TRUE(std::equal(cut.rgb.begin(), cut.rgb.begin() + compared, original.rgb.begin()))
      << "the kept colour pixels differ from the scan's";
}

TEST_F(PageTrimming, TrimToSizeCutsTheDarkBackingAwayAndLeavesAPageWithoutIt) {
  TextPage onBacking = LegalSheet(false);
  onBacking.lines.pop_back();
  onBacking.widthInches = 9;
  onBacking.darkRightInches = 0.5;
  onBacking.darkBottomInches = 3;  // a Letter sheet scanned as Legal
  TextPage narrow = onBacking;
  narrow.colour = true;
  narrow.darkRightInches = 0;
  narrow.darkLeftInches = 0.5;
  narrow.darkBottomInches = 0;
  narrow.heightInches = 11;
  narrow.leftInches = 1.0;
  TextPage plain = LegalSheet(false);
  plain.lines.pop_back();
  const std::string plainPage = Page("plain.tif", plain);

  const std::string pdf =
      Pdf({Page("backing.tif", onBacking), Page("narrow.tif", narrow), plainPage}, Trimming::kToSheet);
  const std::string info = PdfInfo(pdf);
  EXPECT_NE(info.find("Page 1 size: 612 x 792 pts"), std::string::npos) << info;
  // The colour page's cut starts on its JPEG block grid: 75 pixels of band go down to 64.
  EXPECT_NE(info.find("Page 2 size: 617.28 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page 3 size: 612 x 1008 pts"), std::string::npos) << info;
  EXPECT_NE(FileText(pdf).find(RawStrip(plainPage)), std::string::npos) << "a page without backing changed";
  EXPECT_TRUE(HasWords(PdfWords(pdf), {kStatement[0], kStatement[1]}));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
