// A job's pages recognised side by side on several engines: the PDF keeps the pages in
// their order, each with its own words and turned upright, and a page that fails ends
// the job at that page, named, with no document left behind.
#include <algorithm>
#include <filesystem>

#include "OcrProgramTest.h"
#include "ocr_program/Recognisers.h"
#include "ocr_program/SearchablePdf.h"
#include "pdf/PdfError.h"

namespace folvex::ocr_program::testing {
namespace {

// More engines than this machine may have processors: pages still finish out of turn.
constexpr int kEngines = 3;

const char* const kPageNames[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};

// A page of five lines whose words name the page, enough text to read well upright.
TextPage NamedPage(const std::string& name, int quarterTurns) {
  TextPage page;
  page.points = 14;
  page.quarterTurns = quarterTurns;
  for (const char* line : {"Statement %s for the office in the north", "The %s account was paid this month",
                           "Please keep page %s with your records", "Questions about %s go to the desk",
                           "Thank you for your order of %s today"}) {
    std::string text = line;
    text.replace(text.find("%s"), 2, name);
    page.lines.push_back(text);
  }
  return page;
}

class ParallelPages : public OcrProgramTest {
 protected:
  std::string Page(int k, const TextPage& page) {
    const std::string path = (root_ / ("page " + std::to_string(k) + ".tif")).string();
    WriteTextPage(path, page);
    return path;
  }
  std::string pdf() const { return (root_ / "out.pdf").string(); }
};

TEST_F(ParallelPages, PagesKeepTheirOrderAndTheirWordsAndEveryTurnIsFound) {
  // Upright pages between pages turned every way, as a stack fed with some sheets wrong.
  const int turns[] = {0, 1, 0, 2, 0, 3, 0, 0};
  PdfRequest request;
  request.autoRotate = true;
  for (int k = 0; k < 8; ++k) request.pageFiles.push_back(Page(k + 1, NamedPage(kPageNames[k], turns[k])));
  Recognisers engines("eng", kEngines);

  ASSERT_EQ(WriteSearchablePdf(request, engines, [&](int) { return pdf(); }).Pages(), 8);
  const std::string info = PdfInfo(pdf());
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("page " + std::to_string(k + 1));
    const int rotation = (4 - turns[k]) % 4 * 90;
    EXPECT_NE(info.find("Page " + std::to_string(k + 1) + " rot: " + std::to_string(rotation)), std::string::npos)
        << info;
    const std::string pageNumber = std::to_string(k + 1);
    const std::vector<std::string> words =
        WordsOf(RunCommand("pdftotext -f " + pageNumber + " -l " + pageNumber + " " + Quoted(pdf()) + " -").output);
    EXPECT_TRUE(HasWords(words, NamedPage(kPageNames[k], 0).lines));
    for (int other = 0; other < 8; ++other) {
      if (other != k) {
        EXPECT_EQ(std::count(words.begin(), words.end(), kPageNames[other]), 0) << kPageNames[other];
      }
    }
  }
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf())).status, 0);
}

TEST_F(ParallelPages, AJobLoadsNoMoreEnginesThanItHasPages) {
  PdfRequest request;
  request.pageFiles = {Page(1, NamedPage(kPageNames[0], 0)), Page(2, NamedPage(kPageNames[1], 0))};
  Recognisers engines("eng", 4);

  ASSERT_EQ(WriteSearchablePdf(request, engines, [&](int) { return pdf(); }).Pages(), 2);
  EXPECT_LE(engines.loaded(), 2);
  request.pageFiles.pop_back();
  ASSERT_EQ(WriteSearchablePdf(request, engines, [&](int) { return pdf(); }).Pages(), 1);
  EXPECT_LE(engines.loaded(), 2);
}

TEST_F(ParallelPages, APageThatFailsMidJobEndsTheJobThereNamedAndLeavesNoDocument) {
  PdfRequest request;
  for (int k = 0; k < 6; ++k) request.pageFiles.push_back(Page(k + 1, NamedPage(kPageNames[k], 0)));
  // Page 4 is whole as a TIFF file, its Group 4 data damaged inside.
  const std::string damaged = request.pageFiles[3];
  std::string bytes = FileText(damaged);
  const size_t strip = bytes.find(RawStrip(damaged));
  ASSERT_NE(strip, std::string::npos);
  bytes.replace(strip + 200, 8, 8, '\0');
  WriteText(damaged, bytes);
  Recognisers engines("eng", kEngines);

  try {
    WriteSearchablePdf(request, engines, [&](int) { return pdf(); });
    ADD_FAILURE() << "a damaged page made a document";
  } catch (const pdf::PdfError& e) {
    EXPECT_NE(std::string(e.what()).find("page 4 (page 4.tif) cannot be read: "), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(pdf()));
  // The same engines make the next job whole: no page of the failed one is left in them.
  request.pageFiles.erase(request.pageFiles.begin() + 3);
  EXPECT_EQ(WriteSearchablePdf(request, engines, [&](int) { return pdf(); }).Pages(), 5);
  EXPECT_TRUE(HasWords(PdfWords(pdf()), NamedPage(kPageNames[5], 0).lines));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
