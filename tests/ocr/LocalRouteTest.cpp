// A whole job on the Local route against the stand-in OCR program: the program started
// by the scanner set-up, three pages scanned on the virtual scanner, the job closed,
// and the stand-in's verdict on what it found and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "jobs/JobNames.h"
#include "jobs/ScanJob.h"
#include "ocr/JobStart.h"
#include "ocr/OcrState.h"
#include "ocr/ProcessList.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "tests/ocr/OcrTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

class LocalRouteTest : public OcrTest {
 protected:
  // The stand-in's journal holds line.
  bool Journaled(const std::string& line) {
    return WaitFor([&] {
      const std::vector<std::string> lines = JournalLines();
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
  // The stand-in journals its verdict, then takes the job folder.
  static bool Gone(const fs::path& job) {
    return WaitFor([&] { return !fs::exists(job); });
  }
};

// The files of two jobs made as a job start, the scanner and the close make them: the
// OCR program takes the complete one and refuses the one that lacks a page.
TEST_F(LocalRouteTest, TheOcrProgramTakesAJobWrittenInTheAgreedOrder) {
  InstallStandIn();
  WriteFile(programFolder / "ErrorInBatch", "");  // the stand-in then flags every batch
  UseVirtualScanner("FeederPages=3\r\n");
  SetLocalOcrOn();
  form.Timer1_Timer();
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  ASSERT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));

  form.folders.sSendToUser = "Clerk1";
  form.chkAutoRotate.SetValue(1);
  form.chkRequestName.SetValue(1);
  form.scanJob.sJobName = jobs::TypedJobName("Invoice 42");
  ocr::PrepareOcrJob(form, form.scanJob.bAddPages);
  const fs::path job1 = fs::path(scanTemp) / "job1";
  fs::create_directory(job1);
  ocr::WriteJobTicket(form, job1.string(), form.scanJob.bAddPages, form.scanJob.sJobName.Title());
  ASSERT_TRUE(OpenForQuickRuns(twain));
  ASSERT_EQ(twain.TWAIN_SelectFeeder(1), 1);
  ASSERT_EQ(AcquireRun(twain, (job1 / "image-").string()).size(), 3u);
  String2File("3", (job1 / "EndOfJob.000").string());

  EXPECT_TRUE(Journaled("job1 ok pages=3 ticket=AutoRotateON;Clerk1;English;AutoTrimOFF;FromScan;Invoice 42"))
      << ReadFile(programFolder / "FolvexOcr.journal");
  EXPECT_TRUE(Gone(job1));
  ASSERT_TRUE(WaitFor([&] { return ReadFile(work + "/Run.000") == ",Error in Batch"; }));
  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), "Job 1: 3 page(s) recognised.\r\n");
  EXPECT_EQ(ReadFile(work + "/Run.000"), "");

  const fs::path job2 = fs::path(scanTemp) / "job2";
  fs::create_directory(job2);
  ocr::WriteJobTicket(form, job2.string(), form.scanJob.bAddPages, form.scanJob.sJobName.Title());
  WriteFile(job2 / "image-1.tif", "page");
  String2File("2", (job2 / "EndOfJob.000").string());
  EXPECT_TRUE(Journaled("job2 FAILED no image-2.tif")) << ReadFile(programFolder / "FolvexOcr.journal");
  EXPECT_EQ(StartedStandIns().size(), 1u);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(LocalRouteTest, AThreePageJobReachesTheOcrProgramInTheAgreedOrder) {
  InstallStandIn();
  WriteFile(programFolder / "ErrorInBatch", "");  // the stand-in then flags every batch
  UseVirtualScanner("FeederPages=3\r\n");
  SetLocalOcrOn();
  WriteCounter runWrites(work, "Run.000");

  form.IsScanners();
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  EXPECT_EQ(runWrites.Count(), 2);
  ASSERT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));

  form.scanJob.nJobNumber = 1;
  form.folders.sSendToUser = "Clerk1";
  form.ocrState.sOCRLanguage = "English";
  form.chkAutoRotate.SetValue(1);
  form.chkAutoTrim.SetValue(0);
  form.chkTrimToSize.SetValue(0);
  form.chkRequestName.SetValue(1);
  desktop.inputAnswers = {std::string("Invoice 42")};
  form.CmdStartJob_Click();
  ASSERT_EQ(form.scanJob.nScanPageCount, 3);
  form.cmdCloseJob_Click();

  // The stand-in checked the ticket, image-1..3.tif and EndOfJob.000 = "3", each
  // complete before the next, and took the job.
  EXPECT_TRUE(Journaled("job1 ok pages=3 ticket=AutoRotateON;Clerk1;English;AutoTrimOFF;FromScan;Invoice 42"))
      << ReadFile(programFolder / "FolvexOcr.journal");
  EXPECT_TRUE(Gone(fs::path(scanTemp) / "job1"));
  ASSERT_TRUE(WaitFor([&] { return ReadFile(work + "/Run.000") == ",Error in Batch"; }));

  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), ReadFile(work + "/MessageSC.txt"));
  EXPECT_EQ(form.txtOCR.Text(), "Job 1: 3 page(s) recognised.\r\n");
  EXPECT_EQ(ReadFile(work + "/Run.000"), "");
  EXPECT_EQ(StartedStandIns().size(), 1u);
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace folvex::test
