// The bytes of a small PDF, pinned: with the clock and the document identifier given
// from outside, the writer makes the same file every time. A change to those bytes is a
// change to every PDF the station delivers, and must show here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/PageImages.h"
#include "pdf/PdfBuilder.h"
#include "pages/TiffHandle.h"
#include "tests/pdf/PdfTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PdfGoldenTest, ASmallPdfHasTheSameBytesEveryTime) {
  const fs::path work = fs::temp_directory_path() / ("folvex golden " + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  // The creation date is written in local time.
  const char* zone = std::getenv("TZ");
  const std::string savedZone = zone ? zone : "";
  setenv("TZ", "UTC0", 1);
  tzset();

  const std::string tiff = (work / "pages.tif").string();
  WriteTiff(tiff, {TiffPageSpec{.width = 64, .height = 40, .bits = 1, .compression = 4, .dpi = 200},
                   TiffPageSpec{.width = 48, .height = 30, .bits = 8, .compression = 8, .dpi = 100, .seed = 2}});
  const std::string pdf = (work / "Golden Title.pdf").string();
  {
    pdf::PdfBuilder builder(pdf, "Rechnung März", pdf::PdfBuilder::Start::kNew,
                            pdf::PdfStamps{[] { return std::time_t{1767225600}; },  // 2026-01-01 00:00 UTC
                                           [] { return std::string("00112233445566778899aabbccddeeff"); }});
    pages::TiffHandle file = pages::TiffHandle::ReadFile(tiff);
    builder.AddPage(pdf::ReadTiffPageImage(file));
    ASSERT_TRUE(file.Next());
    builder.AddPage(pdf::ReadTiffPageImage(file));
    builder.Commit();
  }
  if (zone)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  EXPECT_TRUE(QpdfCheckPasses(pdf, work.string()));
  const std::string golden = ReadAll(FOLVEX_PDF_GOLDEN);
  ASSERT_FALSE(golden.empty()) << "missing " << FOLVEX_PDF_GOLDEN;
  EXPECT_TRUE(ReadAll(pdf) == golden) << "the PDF differs from " << FOLVEX_PDF_GOLDEN
                                      << "; the new bytes go beside it as .new.pdf";
  if (ReadAll(pdf) != golden)
    fs::copy_file(pdf, fs::path(FOLVEX_PDF_GOLDEN).replace_extension(".new.pdf"), fs::copy_options::overwrite_existing);
  fs::remove_all(work);
}

}  // namespace
}  // namespace folvex::test
