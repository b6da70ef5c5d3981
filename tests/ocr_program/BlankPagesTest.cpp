// Blank pages left out when asked, on pages printed in the test and read by real
// Tesseract: a dusty blank page goes; a page with one short line, a signature or a stamp
// stays; without the setting nothing goes.
#include "ocr_program/BlankPages.h"
#include "ocr_program/Recognisers.h"

#include "OcrProgramTest.h"
#include "ocr_program/LocalMode.h"
#include "ocr_program/SearchablePdf.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

// Two lines of text for the one page that carries words; both lines are looked for among the PDF's
// words after the run that leaves pages out.
const std::vector<std::string> kLetter = {"Minutes of the board meeting", "held in the harbour office"};

// Builds a small page at 150 dpi, 5.5 by 3 inches, so 825 by 450 pixels, and sets which marks are
// drawn on it besides its lines.
TextPage Sheet(std::vector<std::string> lines, TextPage::Marks marks) {
  TextPage page{std::move(lines)};
  page.dpi = 150;
  page.widthInches = 5.5;
  page.heightInches = 3.0;
  page.marks = marks;
  return page;
}

class BlankPages : public OcrProgramTest {
 protected:
  // Writes each sheet as page<i>.tif under root_ and returns the paths in sheet order, so files[i]
  // is always sheets[i]; the test relies on this to name the blank page files[1].
  std::vector<std::string> Pages(const std::vector<TextPage>& sheets) {
    std::vector<std::string> files;
    for (size_t i = 0; i < sheets.size(); ++i) {
      files.push_back((root_ / ("page" + std::to_string(i) + ".tif")).string());
      WriteTextPage(files.back(), sheets[i]);
    }
    return files;
  }
};

TEST_F(BlankPages, OnlyTheDustyBlankPageIsLeftOutAndOnlyWhenAsked) {
  // Index 0 is the letter, 1 the dusty page with no text, 2 a short line on a dusty page, 3 a
  // signature alone and 4 a stamp alone; only index 1 may be left out.
  const std::vector<std::string> files =
      Pages({Sheet(kLetter, TextPage::Marks::kNone), Sheet({}, TextPage::Marks::kDustAndShadow),
             Sheet({"This page intentionally left blank."}, TextPage::Marks::kDustAndShadow),
             Sheet({}, TextPage::Marks::kSignature), Sheet({}, TextPage::Marks::kStamp)});
  Recognisers recogniser("eng", 1);
  // Both runs write to this one path because the lambda ignores the document number, so each run's
  // checks are made before the next run starts.
  const std::string pdf = (root_ / "out.pdf").string();

  // The same files are given to both runs, and removeBlankPages is set only on this request.
  PdfRequest asked{files, "", false};
  asked.removeBlankPages = true;
  const JobDocuments left = WriteSearchablePdf(asked, recogniser, [&](int) { return pdf; });
  // Five sheets with one left out gives one blank page counted and four pages kept.
  EXPECT_EQ(left.blankPages, 1);
  ASSERT_EQ(left.Pages(), 4);
  EXPECT_TRUE(HasWords(PdfWords(pdf), {kLetter[0], kLetter[1], "This page intentionally left blank."}));
  // The kept pages are the letter, the short line, the signature and the stamp, in order.
  for (const int page : {0, 2, 3, 4})
    EXPECT_NE(FileText(pdf).find(RawStrip(files[page])), std::string::npos) << "page " << page + 1 << " left out";
  // The blank page has no words to look for, so its own image bytes are looked for in the PDF file
  // instead.
  EXPECT_EQ(FileText(pdf).find(RawStrip(files[1])), std::string::npos) << "the blank page is in the PDF";

  // Without removeBlankPages no page is counted as blank and all five stay.
  const JobDocuments all = WriteSearchablePdf({files, "", false}, recogniser, [&](int) { return pdf; });
  EXPECT_EQ(all.blankPages, 0);
  EXPECT_EQ(all.Pages(), 5);
}

// RemoveBlankPages=1 in [OcrProgram] of the person's Setup.ini, read for each job.
TEST_F(BlankPages, TheLocalProgramLeavesThemOutWhenSetupIniAsksAndSaysHowMany) {
  // The working folder, the server with alice's inbox and a configuration home are laid out as the
  // local program expects.
  const fs::path work = root_ / "data" / "FolvexTemp";
  const fs::path server = root_ / "server";
  const fs::path config = root_ / "config";
  fs::create_directories(server / "FilesToArchive" / "alice");
  fs::create_directories(config / "FolvexScan");
  fs::create_directories(work / "ScanTemp");
  WriteText(work / "serverpath.txt", server.string() + "\r\n");
  // The setting is read from this file only while XDG_CONFIG_HOME points at config, which is set
  // around the take below.
  WriteText(config / "FolvexScan" / "Setup.ini", "[OcrProgram]\r\nRemoveBlankPages=1\r\n");
  // Writes a job as the station closes it: the ticket, image-1.tif onward, and EndOfJob.000 last,
  // holding the page count.
  const auto job = [&](int number, const std::vector<TextPage>& sheets) {
    const fs::path folder = work / "ScanTemp" / ("job" + std::to_string(number));
    fs::create_directories(folder);
    WriteText(folder / "Jobfile.dat", "AutoRotateOFF;alice;English;AutoTrimOFF;FromScan");
    for (size_t i = 0; i < sheets.size(); ++i)
      WriteTextPage((folder / ("image-" + std::to_string(i + 1) + ".tif")).string(), sheets[i]);
    WriteText(folder / "EndOfJob.000", std::to_string(sheets.size()));
  };
  const TextPage blank = Sheet({}, TextPage::Marks::kDustAndShadow);
  // Job 1 keeps its letter and loses one blank page; job 2 has only blank pages and should give no
  // document.
  job(1, {Sheet(kLetter, TextPage::Marks::kNone), blank});
  job(2, {blank, blank});

  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  LocalMode local(work.string());
  EXPECT_EQ(local.TakeWaitingJobs(), 2);
  // Unset right after the take so the configuration does not reach any later test.
  unsetenv("XDG_CONFIG_HOME");

  // Job 2 makes no file, so the inbox holds only job 1's Scanner-1.pdf.
  EXPECT_EQ(EntriesOf(server / "FilesToArchive" / "alice"), std::vector<std::string>{"Scanner-1.pdf"});
  const std::string status = FileText(work / "MessageSC.txt");
  EXPECT_NE(status.find("job1: Scanner-1.pdf (1 page) delivered to alice. 1 blank page left out."), std::string::npos)
      << status;
  EXPECT_NE(status.find("job2: no document: the job holds only blank pages. 2 blank pages left out."),
            std::string::npos)
      << status;
  // A job of only blank pages is reported in the status file and is not kept as an error.
  EXPECT_FALSE(fs::exists(work / "ScanErrors"));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
