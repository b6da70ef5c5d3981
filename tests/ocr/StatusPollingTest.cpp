// The one-second tick and the OCR status it shows.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "jobs/ScanJob.h"
#include "ocr/OcrState.h"
#include "ocr/StatusPolling.h"
#include "ports/Desktop.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/ocr/OcrTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using StatusPollingTest = OcrTest;

// With no MessageSC.txt the box keeps its text; once the file exists, a tick shows it verbatim,
// CRLFs included.
TEST_F(StatusPollingTest, LocalModeShowsTheOcrProgramsMessage) {
  SetLocalOcrOn();
  form.txtOCR.SetText("older text");
  ocr::UpdateMessage(form);
  EXPECT_EQ(form.txtOCR.Text(), "older text") << "no message yet";

  WriteFile(work + "/MessageSC.txt", "Job 1: 3 page(s) recognised.\r\nQueue empty\r\n");
  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), "Job 1: 3 page(s) recognised.\r\nQueue empty\r\n");

  // In remote mode with the user's marker present, the local message file is not shown, so the box
  // keeps the earlier text.
  SetOcrState(ocr::OcrMode::Remote, true);
  WriteFile(work + "/MessageSC.txt", "not for remote mode");
  form.ocrState.sWatchPath = (root / "watch").string();
  WriteFile(root / "watch" / platform->UserName() / "message.msg", "");
  ocr::UpdateMessage(form);
  EXPECT_EQ(form.txtOCR.Text(), "Job 1: 3 page(s) recognised.\r\nQueue empty\r\n");
}

TEST_F(StatusPollingTest, RemoteModeSaysOnceThatTheQueuedJobWasTaken) {
  SetOcrState(ocr::OcrMode::Remote, true);
  form.ocrState.sWatchPath = (root / "watch").string();
  // The queue folder and the marker are found whatever their letter case.
  std::string user = platform->UserName();
  std::transform(user.begin(), user.end(), user.begin(), ::toupper);
  const fs::path marker = root / "watch" / user / "MESSAGE.MSG";
  WriteFile(marker, "");
  const std::string sent = "...waiting\r\n10 pages in queue\r\nJob1 sent to Remote OCR\r\n";
  form.txtOCR.SetText(sent);

  // While the marker exists the job still waits in the queue and nothing is appended.
  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), sent) << "the job still waits in the queue";

  fs::remove(marker);
  // Three ticks after the marker goes add the line exactly once.
  for (int tick = 0; tick < 3; ++tick) form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), sent + "Job has been queued\r\n");

  form.txtOCR.SetText("");
  form.Timer1_Timer();
  EXPECT_EQ(form.txtOCR.Text(), "") << "nothing to add to an empty box";
}

TEST_F(StatusPollingTest, ErrorInBatchIsRemovedFromRunMarkerAfterTwoSeconds) {
  SetLocalOcrOn();
  // Both spellings go, so the removal ignores letter case: the example turns into "Batch 7;kept".
  WriteFile(work + "/Run.000", "Batch 7,Error in Batch;kept,ERROR IN BATCH");
  const int eventsBefore = desktop.doEventsCount;
  // With the clock moving 100 ms per event round, a two-second pause takes at least 20 rounds,
  // which shows the wait runs through event handling.
  ClockMovesWithEvents(100ms);
  ocr::UpdateMessage(form);
  EXPECT_GT(desktop.doEventsCount - eventsBefore, 20) << "two seconds paused, the window handling events meanwhile";
  EXPECT_EQ(ReadFile(work + "/Run.000"), "Batch 7;kept");

  // The mode stays Local but the box is unticked, so the same suffix must survive.
  SetOcrState(ocr::OcrMode::Local, false);
  WriteFile(work + "/Run.000", "Batch 8,Error in Batch");
  ocr::UpdateMessage(form);
  EXPECT_EQ(ReadFile(work + "/Run.000"), "Batch 8,Error in Batch") << "left alone with the box unticked";
}

TEST_F(StatusPollingTest, TheCancelQuestionIsAskedOncePerRequest) {
  form.scanJob.bCancelRequested = true;
  desktop.msgBoxAnswers = {vbNo};
  form.scanJob.nJobNumber = 4;
  // Three ticks with only one scripted answer: the first asks and clears bCancelRequested, leaving
  // the next two nothing to ask.
  for (int tick = 0; tick < 3; ++tick) form.Timer1_Timer();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, "Are you sure that you want to cancel the current scan job?");
  EXPECT_EQ(desktop.messages[0].style, vbYesNo);
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");
  EXPECT_FALSE(form.scanJob.bCancelRequested);
  EXPECT_EQ(form.scanJob.nJobNumber, 4) << "No keeps the job";
}

TEST_F(StatusPollingTest, YesToTheCancelQuestionCancelsTheJob) {
  // The cancel names the scanner in the status line and closes it.
  UseVirtualScanner();
  SetLocalOcrOn();
  form.scanJob.nJobNumber = 5;
  form.scanJob.nScanPageCount = 2;
  WriteFile(fs::path(scanTemp) / "job5/image-1.tif", "page");
  form.scanJob.bCancelRequested = true;
  desktop.msgBoxAnswers = {vbYes};
  // Yes writes CancelJob.000 into job5, moves to job 6, resets the shown page count and names the
  // scanner.
  form.Timer1_Timer();
  EXPECT_EQ(desktop.messages.size(), 1u);
  EXPECT_FALSE(form.scanJob.bCancelRequested);
  EXPECT_TRUE(fs::exists(fs::path(scanTemp) / "job5/CancelJob.000"));
  EXPECT_EQ(form.scanJob.nJobNumber, 6);
  EXPECT_EQ(form.TxtPages.Text(), "Pages: 0");
  EXPECT_EQ(form.lblStatus.Text(), "Current Scanner: Folvex Virtual Scanner");
}

// The peak memory of this process since the last reset, in kB.
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
// Writing 5 to clear_refs resets the peak resident size on Linux; the bool reports whether the
// kernel took the write.
bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// Counts the opens of one file (inotify).
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~OpenCounter() { close(fd_); }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    // Every event read counts, as only IN_OPEN is watched; draining until read fails keeps the
    // count across calls.
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        ++count_;
    return count_;
  }

 private:
  int fd_;
  int count_ = 0;
};

TEST_F(StatusPollingTest, AHugeStatusFileIsReadOnlyAsFarAsTheBoxShowsAndOnlyWhenItChanged) {
  SetLocalOcrOn();
  const std::string message = work + "/MessageSC.txt";
  {
    std::ofstream out(message, std::ios::binary);
    // The é makes the text multi-byte UTF-8, so a cut at the size limit could split a character.
    const std::string line = "Batch 12: page 3 of 9 recognised, é\r\n";
    const std::string chunk = [&] {
      std::string text;
      while (text.size() < (1 << 20)) text += line;
      return text;
    }();
    // Sixty chunks of at least 1 MiB each give the 60 MiB checked below.
    for (int mb = 0; mb < 60; ++mb) out << chunk;
  }
  ASSERT_GE(fs::file_size(message), 60u << 20);
  OpenCounter opens(message);
  ASSERT_TRUE(ResetPeak()) << "the kernel cannot reset the peak memory";
  const long before = PeakKilobytes();
  // Three updates of an unchanged file: only the first may open it.
  for (int tick = 0; tick < 3; ++tick) ocr::UpdateMessage(form);
  const long grown = PeakKilobytes() - before;

  // Under 4 MB more at the peak shows the 60 MB file is never held whole.
  EXPECT_LT(grown, 4 * 1024) << "kB more at the peak while showing a 60 MB status file";
  EXPECT_EQ(opens.Count(), 1) << "an unchanged file is not read again";
  const std::string& shown = form.txtOCR.Text();
  // At most 65535 bytes and more than 60000, so the text is cut close to the box's limit.
  EXPECT_LE(shown.size(), 65535u);
  EXPECT_GT(shown.size(), 60000u);
  EXPECT_EQ(shown.rfind("Batch 12: page 3 of 9", 0), 0u);
  // A last byte of the form 11xxxxxx would start a multi-byte sequence, meaning a character cut
  // after its first byte.
  EXPECT_NE(static_cast<unsigned char>(shown.back()) & 0xC0, 0xC0u) << "no character cut in two";

  // The OCR program writes again: the new text shows at the next tick.
  std::ofstream(message, std::ios::binary | std::ios::trunc) << "Batch 13 done";
  ocr::UpdateMessage(form);
  EXPECT_EQ(form.txtOCR.Text(), "Batch 13 done");
  // The box emptied by a job start shows the same file again.
  form.txtOCR.SetText("");
  ocr::UpdateMessage(form);
  EXPECT_EQ(form.txtOCR.Text(), "Batch 13 done");
}

TEST_F(StatusPollingTest, ACancelQuestionLeftOpenForFiveSecondsIsAskedOnceAndCancelsOnce) {
  // The real box is modal: the window's timer goes on ticking while it is open.
  struct SlowAnswer : ScriptedDesktop {
    std::function<void()> whileOpen;
    // Takes the scripted answer, then runs whileOpen before returning, so the ticks happen while
    // the first question is still open.
    MsgBoxResult MsgBox(const std::string& text, int style, const std::string& title) override {
      const MsgBoxResult answer = ScriptedDesktop::MsgBox(text, style, title);
      if (whileOpen) whileOpen();
      return answer;
    }
  } slow;
  UseVirtualScanner();
  // Copies the current port set and swaps only the desktop, so twain stays installed within this
  // scope.
  PortSet used = Ports();
  used.desktop = &slow;
  ScopedPorts withSlowAnswer(used);
  SetLocalOcrOn();
  form.scanJob.nJobNumber = 5;
  form.scanJob.nScanPageCount = 2;
  WriteFile(fs::path(scanTemp) / "job5/image-1.tif", "page");
  slow.msgBoxAnswers = {vbYes};
  // Five seconds of the window's one-second timer, four times over: the ticks, not the
  // time between them, are what could ask again.
  slow.whileOpen = [&] {
    // Any nested tick that asked again or cancelled again would show in the message count or the
    // job number checked below.
    for (int tick = 0; tick < 20; ++tick) form.Timer1_Timer();
  };
  form.scanJob.bCancelRequested = true;
  form.Timer1_Timer();

  ASSERT_EQ(slow.messages.size(), 1u) << "one question at a time";
  EXPECT_EQ(form.scanJob.nJobNumber, 6) << "one cancel for the one Yes";
  EXPECT_TRUE(fs::exists(fs::path(scanTemp) / "job5/CancelJob.000"));
  // A second cancel would have marked job6, the job opened by the first.
  EXPECT_FALSE(fs::exists(fs::path(scanTemp) / "job6")) << "no marker for a job that never started";
  EXPECT_FALSE(form.scanJob.bCancelRequested);
}

TEST_F(StatusPollingTest, TheProgressBarGrowsWhileATransferIsPending) {
  UseVirtualScanner("FeederPages=3\r\n");
  ASSERT_TRUE(OpenForQuickRuns(twain));
  ASSERT_EQ(twain.TWAIN_SelectFeeder(1), 1);
  // One page of three taken: the next one waits to be transferred.
  ASSERT_EQ(twain.TWAIN_AcquireToFilename(0, OutputPath("page1.tif")), 0);
  ASSERT_EQ(twain.TWAIN_State(), 6);
  // One page of three acquired leaves the source in state 6 with a transfer pending, and the count
  // shows page 1 done.
  form.scanJob.nScanPageCount = 1;

  std::vector<int> widths;
  for (int tick = 0; tick < 10; ++tick) {
    form.Timer1_Timer();
    widths.push_back(form.Probar.GetPlace().width);
    EXPECT_TRUE(form.Probar.Visible());
  }
  // The bar grows 485 per tick from 486: 486 + 8 × 485 = 4366 at the ninth tick, and the tenth
  // starts again at 486, leaving nTimerTicks at 1.
  EXPECT_EQ(widths, (std::vector<int>{486, 971, 1456, 1941, 2426, 2911, 3396, 3881, 4366, 486}));
  EXPECT_EQ(form.lblStatus.Text(), "Scanning Page 2");
  EXPECT_EQ(form.nTimerTicks, 1);

  // Once the remaining pages are acquired the state leaves 6, and the next tick hides the bar and
  // zeroes the ticks without any message.
  AcquireRun(twain, OutputPath("page"));
  ASSERT_NE(twain.TWAIN_State(), 6);
  form.Timer1_Timer();
  EXPECT_FALSE(form.Probar.Visible());
  EXPECT_EQ(form.nTimerTicks, 0);
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace folvex::test
