// The one-second tick and the OCR status it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ports/Desktop.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/ocr/OcrTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using StatusPollingTest = OcrTest;

TEST_F(StatusPollingTest, LocalModeShowsTheOcrProgramsMessage) {
  SetLocalOcrOn();
  form.txtOCR.SetText("older text");
  form.UpdateMessage();
  EXPECT_EQ(form.txtOCR.Text(), "older text") << "no message yet";

  WriteFile(work + "/MessageSC.txt", "Job 1: 3 page(s) recognised.\r\nQueue empty\r\n");
  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), "Job 1: 3 page(s) recognised.\r\nQueue empty\r\n");

  SetOcrState("Remote", true, "Text Recognition is ON/Remote");
  WriteFile(work + "/MessageSC.txt", "not for remote mode");
  form.sWatchPath = (root / "watch").string();
  WriteFile(root / "watch" / platform->UserName() / "message.msg", "");
  form.UpdateMessage();
  EXPECT_EQ(form.txtOCR.Text(), "Job 1: 3 page(s) recognised.\r\nQueue empty\r\n");
}

TEST_F(StatusPollingTest, RemoteModeSaysOnceThatTheQueuedJobWasTaken) {
  SetOcrState("Remote", true, "Text Recognition is ON/Remote");
  form.sWatchPath = (root / "watch").string();
  // The queue folder and the marker are found whatever their letter case.
  std::string user = platform->UserName();
  std::transform(user.begin(), user.end(), user.begin(), ::toupper);
  const fs::path marker = root / "watch" / user / "MESSAGE.MSG";
  WriteFile(marker, "");
  const std::string sent = "...waiting\r\n10 pages in queue\r\nJob1 sent to Remote OCR\r\n";
  form.txtOCR.SetText(sent);

  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), sent) << "the job still waits in the queue";

  fs::remove(marker);
  for (int tick = 0; tick < 3; ++tick) form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), sent + "Job has been queued\r\n");

  form.txtOCR.SetText("");
  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), "") << "nothing to add to an empty box";
}

TEST_F(StatusPollingTest, ErrorInBatchIsRemovedFromRunMarkerAfterTwoSeconds) {
  SetLocalOcrOn();
  WriteFile(work + "/Run.000", "Batch 7,Error in Batch;kept,ERROR IN BATCH");
  const int eventsBefore = desktop.doEventsCount;
  const auto start = std::chrono::steady_clock::now();
  form.UpdateMessage();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_GT(desktop.doEventsCount - eventsBefore, 10) << "the window kept handling events while waiting";
  EXPECT_EQ(ReadFile(work + "/Run.000"), "Batch 7;kept");

  SetOcrState("Local", false, "Text Recognition is OFF");
  WriteFile(work + "/Run.000", "Batch 8,Error in Batch");
  form.UpdateMessage();
  EXPECT_EQ(ReadFile(work + "/Run.000"), "Batch 8,Error in Batch") << "left alone with the box unticked";
}

TEST_F(StatusPollingTest, TheCancelQuestionIsAskedOncePerRequest) {
  form.bCancelRequested = true;
  desktop.msgBoxAnswers = {vbNo};
  form.nJobNumber = 4;
  for (int tick = 0; tick < 3; ++tick) form.Timer1_Timer();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "Are you sure that you want to cancel the current scan job?");
  EXPECT_EQ(desktop.messages[0].style, vbYesNo);
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");
  EXPECT_FALSE(form.bCancelRequested);
  EXPECT_EQ(form.nJobNumber, 4) << "No keeps the job";
}

TEST_F(StatusPollingTest, YesToTheCancelQuestionCancelsTheJob) {
  // The cancel names the scanner in the status line and closes it.
  UseVirtualScanner();
  SetLocalOcrOn();
  form.nJobNumber = 5;
  form.nScanPageCount = 2;
  WriteFile(fs::path(scanTemp) / "job5/image-1.tif", "page");
  form.bCancelRequested = true;
  desktop.msgBoxAnswers = {vbYes};
  form.Timer1_Timer();
  EXPECT_EQ(desktop.messages.size(), 1u);
  EXPECT_FALSE(form.bCancelRequested);
  EXPECT_TRUE(fs::exists(fs::path(scanTemp) / "job5/CancelJob.000"));
  EXPECT_EQ(form.nJobNumber, 6);
  EXPECT_EQ(form.TxtPages.Text(), "Pages: 0");
  EXPECT_EQ(form.lblStatus.Text(), "Current Scanner: Folvex Virtual Scanner");
}

TEST_F(StatusPollingTest, TheProgressBarGrowsWhileATransferIsPending) {
  UseVirtualScanner("FeederPages=3\r\n");
  ASSERT_TRUE(OpenForQuickRuns(twain));
  ASSERT_EQ(twain.TWAIN_SelectFeeder(1), 1);
  // One page of three taken: the next one waits to be transferred.
  ASSERT_EQ(twain.TWAIN_AcquireToFilename(0, OutputPath("page1.tif")), 0);
  ASSERT_EQ(twain.TWAIN_State(), 6);
  form.nScanPageCount = 1;

  std::vector<int> widths;
  for (int tick = 0; tick < 10; ++tick) {
    form.Timer1_Timer();
    widths.push_back(form.Probar.GetPlace().width);
    EXPECT_TRUE(form.Probar.Visible());
  }
  EXPECT_EQ(widths, (std::vector<int>{486, 971, 1456, 1941, 2426, 2911, 3396, 3881, 4366, 486}));
  EXPECT_EQ(form.lblStatus.Text(), "Scanning Page 2");
  EXPECT_EQ(form.nTimerTicks, 1);

  AcquireRun(twain, OutputPath("page"));
  ASSERT_NE(twain.TWAIN_State(), 6);
  form.Timer1_Timer();
  EXPECT_FALSE(form.Probar.Visible());
  EXPECT_EQ(form.nTimerTicks, 0);
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace folvex::test
