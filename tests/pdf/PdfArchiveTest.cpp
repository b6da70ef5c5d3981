// The writer's documents keep the PDF/A-2b rules it can break: new documents, pages added
// to one of its own and to another program's PDF, whose document information the XMP
// metadata must then repeat. A PDF of another program shows the check finds what is
// missing.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "pdf/PageImages.h"
#include "pdf/PdfBuilder.h"
#include "tests/pdf/PdfArchiveCheck.h"
#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

class PdfArchiveTest : public StationTest {
 protected:
  std::string tif = (root / "pages.tif").string();
  std::string pdf = (root / "dossier ünterlagen" / "Akte.pdf").string();

  void SetUp() override {
    std::filesystem::create_directories(root / "dossier ünterlagen");
    WriteTiff(tif, {{.bits = 1, .compression = COMPRESSION_CCITTFAX4},
                    {.bits = 24, .compression = COMPRESSION_JPEG, .seed = 2}});
  }
  void Write(const std::string& title, pdf::PdfBuilder::Start start, std::time_t when) {
    pdf::PdfBuilder builder(pdf, title, start,
                            pdf::PdfStamps{[when] { return when; }, [] { return std::string(32, 'a'); }});
    pages::TiffHandle file = pages::TiffHandle::ReadFile(tif);
    builder.AddPage(pdf::ReadTiffPageImage(file));
    ASSERT_TRUE(file.Next());
    builder.AddPage(pdf::ReadTiffPageImage(file));
    builder.Commit();
  }
  std::string Info() { return RunCommand("pdfinfo -isodates " + Quoted(pdf), root.string()).out; }
};

TEST_F(PdfArchiveTest, NewAndUpdatedDocumentsKeepTheRules) {
  Write("Rechnung <März> & \"Mahnung\"", pdf::PdfBuilder::Start::kNew, 1767225600);
  EXPECT_EQ(PdfArchiveProblems(pdf), std::vector<std::string>{});
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));

  // Pages added a day later: the same creation date, a new modification date, one
  // output intent still.
  Write("", pdf::PdfBuilder::Start::kAddToExisting, 1767225600 + 86400);
  EXPECT_EQ(PdfArchiveProblems(pdf), std::vector<std::string>{});
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  EXPECT_EQ(PdfTitle(pdf), "Rechnung <März> & \"Mahnung\"");
  const std::string bytes = ReadBytes(pdf);
  size_t intents = 0;
  for (size_t at = 0; (at = bytes.find("/GTS_PDFA1", at)) != std::string::npos; ++at) ++intents;
  EXPECT_EQ(intents, 1u);
}

TEST_F(PdfArchiveTest, PagesAddedToAnotherProgramsPdfMakeItOneAnArchiveKeeps) {
  // tiff2pdf's colour pages fail qpdf's reading: it is given a black-and-white page.
  const std::string bw = (root / "bw.tif").string();
  WriteTiff(bw, {{.bits = 1, .compression = COMPRESSION_CCITTFAX4}});
  ASSERT_EQ(RunCommand("tiff2pdf -a 'Ana Lucia' -c Scanner -o " + Quoted(pdf) + " " + Quoted(bw), root.string()).status,
            0);
  const std::vector<std::string> before = PdfArchiveProblems(pdf);
  for (const char* missing : {"no XMP metadata stream in the catalog", "no GTS_PDFA1 output intent"})
    EXPECT_NE(std::find(before.begin(), before.end(), missing), before.end()) << missing;

  const std::string created = Info().substr(Info().find("CreationDate:"));
  Write("Akte", pdf::PdfBuilder::Start::kAddToExisting, std::time(nullptr));
  EXPECT_EQ(PdfArchiveProblems(pdf), std::vector<std::string>{});
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  const std::string info = Info();
  EXPECT_NE(info.find("Author:          Ana Lucia"), std::string::npos) << info;
  EXPECT_NE(info.find(created.substr(0, created.find('\n'))), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
}

}  // namespace
}  // namespace folvex::test
