// Each kind of TIFF page the station meets, through the page-file operations in the order
// the close of a job calls them: the PDF passes qpdf --check, each page keeps its size on
// paper, Group 4, JPEG and Deflate data go in as stored, and every page decodes to the
// pixels of its TIFF page.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <ostream>

#include "pdf/PageFileOperations.h"
#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

struct PageKind {
  const char* name;
  TiffPageSpec spec;
  const char* filter;  // the image filter the page gets in the PDF
  bool storedAsIs;     // the image stream is the TIFF strip byte for byte
};

// Test names and failure messages show the case by its name.
void PrintTo(const PageKind& kind, std::ostream* out) { *out << kind.name; }

const PageKind kKinds[] = {
    {"Group4", {.bits = 1, .compression = COMPRESSION_CCITTFAX4}, "/CCITTFaxDecode", true},
    {"Group4BlackIsOneReversedBits",
     {.bits = 1, .compression = COMPRESSION_CCITTFAX4, .photometric = PHOTOMETRIC_MINISBLACK, .fillOrder = 2},
     "/CCITTFaxDecode",
     false},
    // Strips of many rows go in as stored, an image each; short ones are decoded, as a
    // strip passed through costs an image of its own.
    {"Group4ManyStrips",
     {.height = 700, .bits = 1, .compression = COMPRESSION_CCITTFAX4, .rowsPerStrip = 256},
     "/CCITTFaxDecode",
     true},
    {"Group4ShortStrips", {.bits = 1, .compression = COMPRESSION_CCITTFAX4, .rowsPerStrip = 50}, "/FlateDecode", false},
    {"JpegColour", {.bits = 24, .compression = COMPRESSION_JPEG}, "/DCTDecode", true},
    {"JpegColourSharedTables", {.bits = 24, .compression = COMPRESSION_JPEG, .jpegTablesMode = 3}, "/DCTDecode", false},
    {"JpegRgb", {.bits = 24, .compression = COMPRESSION_JPEG, .photometric = PHOTOMETRIC_RGB}, "/DCTDecode", true},
    {"JpegGrey", {.bits = 8, .compression = COMPRESSION_JPEG}, "/DCTDecode", true},
    // Strips with Huffman tables of their own cannot be one stream; strips that share the
    // page's tables are joined.
    {"JpegColourManyStrips", {.bits = 24, .compression = COMPRESSION_JPEG, .rowsPerStrip = 64}, "/FlateDecode", false},
    {"JpegGreyStripsSharedTables",
     {.bits = 8, .compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .jpegTablesMode = 3},
     "/DCTDecode",
     false},
    {"DeflateGreyPredictor",
     {.bits = 8, .compression = COMPRESSION_ADOBE_DEFLATE, .predictor = 2},
     "/FlateDecode",
     true},
    {"DeflateColour", {.bits = 24, .compression = COMPRESSION_ADOBE_DEFLATE}, "/FlateDecode", true},
    {"Deflate1Bit", {.bits = 1, .compression = COMPRESSION_ADOBE_DEFLATE}, "/FlateDecode", true},
    {"Lzw1Bit", {.bits = 1, .compression = COMPRESSION_LZW}, "/FlateDecode", false},
    {"UncompressedGreyWhiteIsZero",
     {.bits = 8, .compression = COMPRESSION_NONE, .photometric = PHOTOMETRIC_MINISWHITE},
     "/FlateDecode",
     false},
    {"PackBitsColour", {.bits = 24, .compression = COMPRESSION_PACKBITS}, "/FlateDecode", false},
    {"Palette", {.bits = 8, .compression = COMPRESSION_LZW, .palette = true}, "/FlateDecode", false},
};

class PdfPagesTest : public StationTest, public ::testing::WithParamInterface<PageKind> {};

TEST_P(PdfPagesTest, PagesKeepTheirPixelsAndSize) {
  const PageKind& kind = GetParam();
  TiffPageSpec second = kind.spec;
  second.seed = 2;
  second.dpi = 200;
  const std::string tif = (root / "image.tif").string(), pdf = (root / "Scanner-1.pdf").string();
  WriteTiff(tif, {kind.spec, second});

  std::vector<std::string> failures;
  pdf::PageFileOperations files([&](const std::string& reason) { failures.push_back(reason); });
  files.SetPdfTitle("From Scanner");
  const int pages = files.GetFilePageCount(tif);
  ASSERT_EQ(pages, 2);
  files.SetFileAppendFlag(1);
  for (int i = 0; i < pages; ++i) {
    const intptr_t page = files.LoadPage(tif, i);
    EXPECT_EQ(files.WriteToFilename(page, pdf), 0);
    files.Free(page);
  }
  files.SetFileAppendFlag(0);
  EXPECT_EQ(files.GetFilePageCount(pdf), 2);
  EXPECT_TRUE(failures.empty()) << failures.front();

  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  EXPECT_EQ(PdfTitle(pdf), "From Scanner");
  const std::vector<PdfPage> written = ReadPdfPages(pdf);
  ASSERT_EQ(written.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const TiffPageSpec& spec = i == 0 ? kind.spec : second;
    EXPECT_EQ(written[i].filter, kind.filter);
    EXPECT_EQ(written[i].width, spec.width);
    EXPECT_EQ(written[i].height, spec.height);
    EXPECT_NEAR(written[i].mediaWidth, spec.width * 72.0 / spec.dpi, 0.001);
    EXPECT_NEAR(written[i].mediaHeight, spec.height * 72.0 / spec.dpi, 0.001);
    if (kind.storedAsIs) {
      EXPECT_TRUE(written[i].data == TiffPageStrip(tif, i));
    }
    const std::vector<uint32_t> expected = TiffPagePixels(tif, i);
    const bool jpeg = written[i].filter == "/DCTDecode";
    EXPECT_TRUE((jpeg ? JpegPixels(written[i].data) : PdfPagePixels(pdf, i, root.string())) == expected);
  }
}

// Colour pages as another program stores them (tiffcp: JPEG in strips of 192 rows, one set
// of tables for the page) go into the PDF as their JPEG data, not decoded: the PDF is no
// larger than the TIFF and every page decodes to the pixels libtiff decodes.
TEST_F(PdfPagesTest, ColourPagesInJpegStripsGoInWithoutDecoding) {
  const std::string rgb = (root / "scanned by another program.tif").string(), tif = (root / "image.tif").string(),
                    pdf = (root / "Scanner-1.pdf").string();
  std::vector<TiffPageSpec> specs;
  for (int seed = 1; seed <= 3; ++seed)
    specs.push_back(
        {.width = 1240, .height = 1754, .bits = 24, .compression = COMPRESSION_NONE, .dpi = 150, .seed = seed});
  WriteTiff(rgb, specs);
  const Result copy = RunCommand("tiffcp -c jpeg -r 192 " + Quoted(rgb) + " " + Quoted(tif), root.string());
  ASSERT_EQ(copy.status, 0) << copy.err;

  std::vector<std::string> failures;
  pdf::PageFileOperations files([&](const std::string& reason) { failures.push_back(reason); });
  files.SetFileAppendFlag(1);
  for (int i = 0; i < 3; ++i) {
    const intptr_t page = files.LoadPage(tif, i);
    EXPECT_EQ(files.WriteToFilename(page, pdf), 0);
    files.Free(page);
  }
  files.SetFileAppendFlag(0);
  EXPECT_TRUE(failures.empty()) << failures.front();

  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  EXPECT_LE(std::filesystem::file_size(pdf), 1.01 * std::filesystem::file_size(tif));
  const std::vector<PdfPage> written = ReadPdfPages(pdf);
  ASSERT_EQ(written.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(written[i].filter, "/DCTDecode");
    EXPECT_NEAR(written[i].mediaWidth, 1240 * 72.0 / 150, 0.001);
    // Rows as libtiff decodes them; the chroma of the two rows at each strip edge is
    // smoothed across the edge by the reader, as in any one JPEG stream (see the pages
    // library's tests: the joined stream holds every sample of the strips).
    const std::vector<uint32_t> decoded = PdfPagePixels(pdf, i, root.string()), expected = TiffPagePixels(tif, i);
    ASSERT_EQ(decoded.size(), expected.size());
    for (int y = 0; y < 1754; ++y) {
      if ((y + 1) % 192 == 0 || (y > 0 && y % 192 == 0)) continue;
      ASSERT_TRUE(std::equal(decoded.begin() + y * 1240, decoded.begin() + (y + 1) * 1240, expected.begin() + y * 1240))
          << "row " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PdfPagesTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvex::test
