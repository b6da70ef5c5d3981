// The station and the real folvex-ocr as its local OCR program, installed as
// FolvexOcr.exe beside RTK.dll: jobs scanned through the window (the virtual scanner
// feeding pages printed in the test) land as searchable PDFs in the user's inbox.
#include <signal.h>

#include <chrono>

#include "tests/e2e/EndToEndTest.h"
#include "tests/ocr_program/OcrProgramTest.h"

#ifndef FOLVEX_OCR_PROGRAM
#error "FOLVEX_OCR_PROGRAM names the built folvex-ocr"
#endif

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ocr_program::testing::PdfWords;
using ocr_program::testing::TextPage;
using ocr_program::testing::WriteTextPage;

const std::vector<std::vector<std::string>> kEnglish = {
    {"Minutes of the board meeting", "The budget was approved"},
    {"Second page printed upside down", "Nobody noticed the mistake"},
    {"Third page of the minutes", "The meeting closed at noon"}};
const std::vector<std::vector<std::string>> kFrench = {{"Compte rendu de la réunion", "Le budget a été approuvé"},
                                                       {"Deuxième page du compte rendu", "Les élèves étaient présents"},
                                                       {"Troisième page pour finir", "La séance est levée à midi"}};


class OcrProgramRoad : public EndToEndTest {
 protected:
  OcrProgramRoad() {
    fs::copy_file(FOLVEX_OCR_PROGRAM, programFolder / "FolvexOcr.exe");
    WriteFile(programFolder / "RTK.dll", "");
  }
  ~OcrProgramRoad() override {
    // The program ends by itself once Run.000 is gone; one still running is ended here.
    station.reset();
    fs::remove(Working() / "Run.000");
  }

  // The virtual scanner feeds these pages (the second one upside down).
  void FeedPages(const std::string& name, const std::vector<std::vector<std::string>>& pages) {
    const fs::path folder = root / name;
    fs::create_directories(folder);
    for (size_t i = 0; i < pages.size(); ++i) {
      TextPage page{pages[i]};
      page.dpi = 300;
      page.quarterTurns = i == 1 ? 2 : 0;
      WriteTextPage((folder / ("page-" + std::to_string(i + 1) + ".tif")).string(), page);
    }
    UseSource(kVirtualScanner, "FeederPages=3\nPageImages=" + folder.string() + "\n");
  }

  // Whether pdftotext finds every word printed on the pages.
  static ::testing::AssertionResult HoldsWords(const fs::path& pdf,
                                               const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> lines;
    for (const auto& page : pages) lines.insert(lines.end(), page.begin(), page.end());
    return ocr_program::testing::HasWords(PdfWords(pdf.string()), lines);
  }
};

TEST_F(OcrProgramRoad, JobsInEnglishAndFrenchLandAsSearchablePdfsACancelledJobLeavesNoneAFailedOneIsKept) {
  FeedPages("english pages", kEnglish);
  StationDriver& s = Launch();
  EXPECT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Local");
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Click("cmdCloseJob");

  // The OCR box shows the program's progress, then the delivery.
  EXPECT_TRUE(s.WaitForText("txtOCR", "Recognising job1 for Alice: page ", 60s)) << s.Text("txtOCR");
  ASSERT_TRUE(s.WaitForText("txtOCR", "job1: Scanner-1.pdf (3 pages) delivered to Alice.", 120s)) << s.Text("txtOCR");
  const fs::path english = Inbox("Alice") / "Scanner-1.pdf";
  EXPECT_EQ(PdfInfo(english)["Pages"], "3");
  EXPECT_TRUE(HoldsWords(english, kEnglish));
  EXPECT_TRUE(Contains(ocr_program::testing::PdfInfo(english.string()), "Page 2 rot: 180"))
      << "the upside-down page is not shown upright";

  FeedPages("pages en français", kFrench);
  s.Click("optFrench");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Click("cmdCloseJob");
  ASSERT_TRUE(s.WaitForText("txtOCR", "job2: Scanner-2.pdf (3 pages) delivered to Alice.", 120s)) << s.Text("txtOCR");
  EXPECT_TRUE(HoldsWords(Inbox("Alice") / "Scanner-2.pdf", kFrench));

  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Answer("Are you sure that you want to cancel the current scan job?", "Yes");
  s.Click("cmdCancelScan");
  ASSERT_TRUE(s.WaitUntil([&] { return JobCommands() == kReady; }));
  EXPECT_TRUE(s.WaitForText("txtOCR", "job3 was cancelled: no document.", 30s)) << s.Text("txtOCR");
  EXPECT_FALSE(fs::exists(Working() / "ScanTemp/job3"));
  EXPECT_EQ(PdfsIn(Inbox("Alice")), (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf"}));
  EXPECT_TRUE(!fs::exists(Working() / "ScanErrors") || fs::is_empty(Working() / "ScanErrors"));

  // A user whose inbox went away while the job was open: the job is kept whole in the
  // error folder, and the OCR box says why.
  s.Choose("cmbScanTo", "BOB");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  fs::remove_all(Inbox("Bob"));
  s.Click("cmdCloseJob");
  EXPECT_TRUE(s.WaitForText("txtOCR", "Error in job4: the user 'Bob' has no inbox folder", 60s)) << s.Text("txtOCR");
  EXPECT_TRUE(fs::exists(Working() / "ScanErrors/job4/image-3.tif"));
  EXPECT_TRUE(Contains(ReadFile(Working() / "ScanErrors/job4/OcrError.txt"), "the user 'Bob' has no inbox folder"));
}

// One stack of seven sheets holding two separator sheets (the station's, and one printed
// otherwise and fed upside down) and a page that quotes the phrase: three documents.
TEST_F(OcrProgramRoad, AStackWithTwoSeparatorSheetsLandsAsThreeDocuments) {
  TextPage otherSeparator{{"END OF SCAN JOB"}};
  otherSeparator.dpi = 150;
  otherSeparator.font = "DejaVu Sans";
  otherSeparator.points = 28;
  otherSeparator.topInches = 1.5;
  otherSeparator.quarterTurns = 2;
  const std::vector<std::vector<std::string>> text = {
      {"Invoice from the harbour office"},
      {"Second page of the harbour invoice"},
      {},
      {"Receipt for seven garden chairs", "Each stack ends with END OF SCAN JOB sheets"},
      {},
      {"Letter about the winter schedule"},
      {"Second page of the letter"}};
  const fs::path folder = root / "stack";
  fs::create_directories(folder);
  for (size_t i = 0; i < text.size(); ++i) {
    TextPage page{text[i]};
    page.dpi = 150;
    if (i == 2) page = ocr_program::testing::StationSeparatorSheet();
    if (i == 4) page = otherSeparator;
    WriteTextPage((folder / ("page-" + std::to_string(i + 1) + ".tif")).string(), page);
  }
  UseSource(kVirtualScanner, "FeederPages=7\nPageImages=" + folder.string() + "\n");
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Click("cmdCloseJob");

  ASSERT_TRUE(s.WaitForText("txtOCR", "job1: 3 documents (5 pages) delivered to Alice.", 180s)) << s.Text("txtOCR");
  ASSERT_EQ(PdfsIn(Inbox("Alice")), (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf", "Scanner-3.pdf"}));
  EXPECT_EQ(PdfInfo(Inbox("Alice") / "Scanner-1.pdf")["Pages"], "2");
  EXPECT_TRUE(HoldsWords(Inbox("Alice") / "Scanner-1.pdf", {text[0], text[1]}));
  EXPECT_EQ(PdfInfo(Inbox("Alice") / "Scanner-2.pdf")["Pages"], "1");
  EXPECT_TRUE(HoldsWords(Inbox("Alice") / "Scanner-2.pdf", {text[3]}));
  EXPECT_EQ(PdfInfo(Inbox("Alice") / "Scanner-3.pdf")["Pages"], "2");
  EXPECT_TRUE(HoldsWords(Inbox("Alice") / "Scanner-3.pdf", {text[5], text[6]}));
}

}  // namespace
}  // namespace folvex::e2e
