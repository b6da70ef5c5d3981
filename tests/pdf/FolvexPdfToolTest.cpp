// The folvex-pdf tool as an administrator runs it: a whole PDF and exit 0, or one line on
// stderr, a non-zero exit and no OUT.pdf (an older OUT.pdf left as it was).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/pdf/PdfArchiveCheck.h"
#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

const std::string kTool = FOLVEX_PDF_TOOL;

// Each test runs in the root folder that StationTest gives it, with the job7 and out folders made
// in SetUp; the folder gone is never made.
class FolvexPdfToolTest : public StationTest {
 protected:
  // The limits text comes before the quoted tool path in the same shell command, so a "ulimit …; "
  // prefix applies only to the tool's process; root is passed as RunCommand's second argument.
  Result Tool(const std::string& arguments, const std::string& limits = "") {
    return RunCommand(limits + Quoted(kTool) + " " + arguments, root.string());
  }
  std::string tif = (root / "job7" / "image.tif").string();
  // The output name holds a space, so every path reaches the shell through Quoted.
  std::string pdf = (root / "out" / "Job 7.pdf").string();

  void SetUp() override {
    std::filesystem::create_directories(root / "job7");
    std::filesystem::create_directories(root / "out");
  }
};

TEST_F(FolvexPdfToolTest, BuildsThePdfOfEveryPage) {
  // Three pages, one per compression the tool must carry: 1-bit Group 4, 24-bit JPEG and 8-bit
  // Deflate with the horizontal predictor; the seeds make each page's content differ.
  WriteTiff(tif, {{.bits = 1, .compression = COMPRESSION_CCITTFAX4},
                  {.bits = 24, .compression = COMPRESSION_JPEG, .seed = 2},
                  {.bits = 8, .compression = COMPRESSION_ADOBE_DEFLATE, .predictor = 2, .seed = 3}});
  const Result run = Tool("--title 'Job 7' " + Quoted(tif) + " " + Quoted(pdf));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  EXPECT_EQ(PdfArchiveProblems(pdf), std::vector<std::string>{});
  EXPECT_EQ(PdfTitle(pdf), "Job 7");
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 3u);
  // The raw bytes of each PDF image stream must equal the TIFF page's strip, so a page that was
  // decoded and encoded again would fail here.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pages[i].data == TiffPageStrip(tif, i)) << "page " << i + 1;
  // Only the finished file is in out, so no temporary file is left beside it.
  EXPECT_EQ(FolderNames((root / "out").string()), std::vector<std::string>{"Job 7.pdf"});
}

TEST_F(FolvexPdfToolTest, AWrongCommandLineShowsTheUsage) {
  // With no OUT.pdf the tool prints only the usage line and exits with 2, not the 1 of a failed
  // run.
  const Result run = Tool(Quoted(tif));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "usage: folvex-pdf [--title TEXT] IN.tif OUT.pdf\n");
}

// One failing case: make writes the input, and may touch the absolute output path, before the tool
// runs.
struct BadInput {
  const char* name;
  std::function<void(const std::string& tif, const std::string& pdf)> make;
  const char* limits;  // shell limits the tool runs under
  const char* says;    // part of the line on stderr
  const char* output;  // OUT.pdf given to the tool, relative to the test's root
};

// Group 4 pages of one size, with seeds counting from 1 so that no two pages are alike.
void Group4Tiff(const std::string& tif, int pages, int width, int height) {
  std::vector<TiffPageSpec> specs;
  for (int i = 1; i <= pages; ++i) specs.push_back({.width = width, .height = height, .seed = i});
  WriteTiff(tif, specs);
}

// A page whose stated strip size is a fraction of what is stored (numerator / 8).
void ShortenStrip(const std::string& tif, int page, int eighths) {
  // The multiplication comes before the division, so a strip of 1000 stored bytes with eighths 4
  // is stated as 4000 / 8 = 500; page indexes count from 0.
  SetPageTag(tif, page, TIFFTAG_STRIPBYTECOUNTS, static_cast<uint32_t>(TiffStripPlace(tif, page).second * eighths / 8));
}

// Test names and failure messages show the case by its name.
void PrintTo(const BadInput& kind, std::ostream* out) { *out << kind.name; }

// Page indexes in the makers count from 0, so damage at index 1 is reported as "page 2 of 3".
const BadInput kBadInputs[] = {
    {"MissingFile", [](const std::string&, const std::string&) {}, "", "No such file or directory", "out/Job 7.pdf"},
    {"NotATiff", [](const std::string& tif, const std::string&) { std::ofstream(tif) << "%PDF-1.4 not a TIFF\n"; }, "",
     "is not a TIFF file", "out/Job 7.pdf"},
    {"DamagedPage",
     [](const std::string& tif, const std::string&) {
       Group4Tiff(tif, 3, 1200, 900);
       DamagePageData(tif, 1);
     },
     "", "page 2 of 3", "out/Job 7.pdf"},
    {"TruncatedFile",
     [](const std::string& tif, const std::string&) {
       Group4Tiff(tif, 3, 1200, 900);
       // The file ends halfway through the third page's strip, so the message only has to name a
       // page.
       const auto [offset, size] = TiffStripPlace(tif, 2);
       std::filesystem::resize_file(tif, offset + size / 2);
     },
     "", "page", "out/Job 7.pdf"},
    // Damaged sizes: each would take gigabytes, or give a page no reader can draw.
    {"HugeClaimedStrip",
     [](const std::string& tif, const std::string&) {
       Group4Tiff(tif, 3, 1200, 900);
       // The strip claims far more bytes than the file holds; under a virtual memory limit of
       // 400000 KiB, a tool that allocated the claimed size would fail in a way other than
       // "damaged page".
       SetPageTag(tif, 1, TIFFTAG_STRIPBYTECOUNTS, 0x7ff00000u);
     },
     "ulimit -v 400000; ", "page 2 of 3: damaged page", "out/Job 7.pdf"},
    {"AbsurdWidth",
     [](const std::string& tif, const std::string&) {
       Group4Tiff(tif, 2, 1200, 900);
       SetPageTag(tif, 1, TIFFTAG_IMAGEWIDTH, 268435455u);
     },
     "", "page 2 of 2: damaged page", "out/Job 7.pdf"},
    {"Group4ShortOfThePage",
     [](const std::string& tif, const std::string&) {
       Group4Tiff(tif, 2, 1200, 900);
       // The second page states half of its stored bytes, so its Group 4 codes end before its last
       // row.
       ShortenStrip(tif, 1, 4);
     },
     "", "page 2 of 2: damaged page", "out/Job 7.pdf"},
    // Pages are checked beside the writing, odd and even pages on two workers: the first
    // damaged page is the one named, whichever worker finds a damaged page first.
    {"Group4ShortOnThreePagesOfMany",
     [](const std::string& tif, const std::string&) {
       // Indexes 8, 6 and 5 are pages 9, 7 and 6, damaged in that order; page 6 must be named even
       // though the odd-page worker may meet page 7 first.
       Group4Tiff(tif, 9, 600, 400);
       ShortenStrip(tif, 8, 4);
       ShortenStrip(tif, 6, 4);
       ShortenStrip(tif, 5, 4);
     },
     "", "page 6 of 9: damaged page", "out/Job 7.pdf"},
    {"DeflateInflatesShort",
     [](const std::string& tif, const std::string&) {
       WriteTiff(tif, {{.bits = 8, .compression = COMPRESSION_ADOBE_DEFLATE},
                       {.bits = 24, .compression = COMPRESSION_ADOBE_DEFLATE, .predictor = 2, .seed = 2}});
       // The second Deflate page states six eighths of its bytes, so inflating gives fewer bytes
       // than its rows need.
       ShortenStrip(tif, 1, 6);
     },
     "", "page 2 of 2: damaged page", "out/Job 7.pdf"},
    {"UnwritableOutput", [](const std::string& tif, const std::string&) { Group4Tiff(tif, 1, 301, 217); }, "",
     "cannot write", "gone/Job 7.pdf"},
    {"FullDisk", [](const std::string& tif, const std::string&) { Group4Tiff(tif, 6, 1700, 2200); }, "ulimit -f 400; ",
     "cannot write", "out/Job 7.pdf"},
};

class FolvexPdfToolBadInputTest : public FolvexPdfToolTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(FolvexPdfToolBadInputTest, OneLineNoExitZeroAndNoPartialPdf) {
  const BadInput& bad = GetParam();
  // The output path is made absolute from the case's path relative to root.
  const std::string out = (root / bad.output).string();
  bad.make(tif, out);
  // The listing is taken after make, so any file the case itself creates is part of the expected
  // state.
  const auto before = FolderNames((root / "out").string());
  const Result run = Tool(Quoted(tif) + " " + Quoted(out), bad.limits);
  EXPECT_NE(run.status, 0);
  // An rfind at position 0 only matches at the start, so this requires the "folvex-pdf: " prefix.
  EXPECT_EQ(run.err.rfind("folvex-pdf: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(bad.says), std::string::npos) << run.err;
  // Exactly one newline, and it must be the last character: the message is a single line.
  EXPECT_TRUE(!run.err.empty() && run.err.find('\n') == run.err.size() - 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  // The out folder must list exactly what it did before the run, so no partial or temporary file
  // may stay behind.
  EXPECT_EQ(FolderNames((root / "out").string()), before);
}

TEST_F(FolvexPdfToolTest, AFailedRunLeavesAnOlderPdfAsItWas) {
  Group4Tiff(tif, 2, 301, 217);
  ASSERT_EQ(Tool(Quoted(tif) + " " + Quoted(pdf)).status, 0);
  const std::string older = ReadBytes(pdf);
  // Halving the input makes the second run fail, and the PDF from the first run must keep every
  // byte.
  std::filesystem::resize_file(tif, std::filesystem::file_size(tif) / 2);
  EXPECT_EQ(Tool(Quoted(tif) + " " + Quoted(pdf)).status, 1);
  EXPECT_TRUE(ReadBytes(pdf) == older);
  EXPECT_EQ(FolderNames((root / "out").string()), std::vector<std::string>{"Job 7.pdf"});
}

// Each instance is named after its case, as PrintTo shows it in failure messages.
INSTANTIATE_TEST_SUITE_P(Cases, FolvexPdfToolBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvex::test
