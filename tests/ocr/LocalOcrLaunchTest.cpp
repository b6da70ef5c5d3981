// Starting the local OCR program (the stand-in, a separate process) and keeping it running.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "ocr/LocalOcrLaunch.h"
#include "ocr/ProcessList.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/ocr/OcrTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using LocalOcrLaunchTest = OcrTest;

// One launch starts one process and writes Run.000 once, empty. WriteCounter counts the writes.
// Once FolvexOCR.exe is seen loaded, a second launch and a tick start nothing, write nothing and
// show no message.
TEST_F(LocalOcrLaunchTest, StartsTheProgramOnceWritingRunMarkerBeforeEachStart) {
  InstallStandIn();
  SetLocalOcrOn();
  WriteCounter runWrites(work, "Run.000");

  ocr::LaunchLocalOcr(form, false);
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  EXPECT_EQ(runWrites.Count(), 1);
  EXPECT_EQ(ReadFile(work + "/Run.000"), "");
  ASSERT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));

  // Running already: nothing is written and nothing started.
  ocr::LaunchLocalOcr(form, true);
  form.Timer1_Timer();
  // 200 ms gives a process started by mistake time to show up before the count.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(StartedStandIns().size(), 1u);
  EXPECT_EQ(runWrites.Count(), 1);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(LocalOcrLaunchTest, AJobStartLogsTheLaunch) {
  StartLog();
  InstallStandIn();
  SetLocalOcrOn();
  ocr::LaunchLocalOcr(form, true);
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  // The log line quotes the path it shells, under programFolder.
  EXPECT_NE(LogText().find("<Scan>  Launch FolvexOCR.  Shell (" + programFolder.string() + "/FolvexOcr.exe)"),
            std::string::npos)
      << LogText();
}

// No installed program means no Run.000 from a launch or a tick. With one installed, Remote and
// Off modes start nothing and write no marker, whichever second argument LaunchLocalOcr gets.
TEST_F(LocalOcrLaunchTest, NothingStartsWithoutTheProgramOrOutsideLocalMode) {
  SetLocalOcrOn();
  ocr::LaunchLocalOcr(form, true);
  form.Timer1_Timer();
  EXPECT_FALSE(fs::exists(work + "/Run.000")) << "no program, no marker";

  InstallStandIn();
  SetOcrState(ocr::OcrMode::Remote, true);
  ocr::LaunchLocalOcr(form, true);
  SetOcrState(ocr::OcrMode::Off, true);
  ocr::LaunchLocalOcr(form, false);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(StartedStandIns().empty());
  EXPECT_FALSE(fs::exists(work + "/Run.000"));
  EXPECT_TRUE(desktop.messages.empty());
}

// After SIGKILL the test waits for the process to be reaped, then allows up to two ticks, each
// waiting up to 1 s, for a second start; a write count of 2 shows Run.000 was written again for
// the restart.
TEST_F(LocalOcrLaunchTest, TheTickStartsTheProgramAgainAfterItWasKilled) {
  InstallStandIn();
  SetLocalOcrOn();
  WriteCounter runWrites(work, "Run.000");
  form.Timer1_Timer();
  const std::vector<pid_t> first = WaitForStandIns(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));

  kill(first[0], SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return ProcessGone(first[0]); })) << "zombie left behind";
  // Within about two ticks the program runs again, Run.000 written empty before it.
  for (int tick = 0; tick < 2 && StartedStandIns().size() < 2; ++tick) {
    form.Timer1_Timer();
    WaitFor([&] { return StartedStandIns().size() >= 2; }, 1s);
  }
  EXPECT_EQ(StartedStandIns().size(), 2u);
  EXPECT_EQ(runWrites.Count(), 2);
  EXPECT_TRUE(desktop.messages.empty());
}

// In Local mode with recognition off, a tick deletes a leftover Run.000.
TEST_F(LocalOcrLaunchTest, TheTickDeletesRunMarkerWhileTextRecognitionIsNotLocallyOn) {
  WriteFile(work + "/Run.000", "");
  SetOcrState(ocr::OcrMode::Local, false);
  form.Timer1_Timer();
  EXPECT_FALSE(fs::exists(work + "/Run.000"));
  form.Timer1_Timer();  // and with none there, nothing is reported
  EXPECT_TRUE(desktop.messages.empty());
}

// A first scanner set-up writes Run.000 twice and starts one process; a second set-up while it
// runs writes once more, three writes in all, and starts nothing.
TEST_F(LocalOcrLaunchTest, ScannerSetUpStartsTheProgramOnceAndWritesRunMarkerTwice) {
  InstallStandIn();
  UseVirtualScanner();
  SetLocalOcrOn();
  WriteCounter runWrites(work, "Run.000");

  form.IsScanners();
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  EXPECT_EQ(runWrites.Count(), 2);
  ASSERT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));

  form.IsScanners();  // a new scanner choice while the program runs
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(StartedStandIns().size(), 1u);
  EXPECT_EQ(runWrites.Count(), 3);
}

// The script never exits; ten ticks in all must leave exactly one start and no message.
TEST_F(LocalOcrLaunchTest, AScriptThatTakesNoJobIsStartedOnceInTenTicks) {
  InstallScript("while :; do sleep 1; done\n");
  SetLocalOcrOn();
  form.Timer1_Timer();
  // Running, under its interpreter's name: the next nine ticks find it and start no other
  // (one started by mistake would write its line within the settle time after them).
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  for (int tick = 1; tick < 10; ++tick) form.Timer1_Timer();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(StartedStandIns().size(), 1u);
  // gtest evaluates the streamed text only on failure, when messages is non-empty, so [0] is
  // indexed only then.
  EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
}

// Two broken program files: one without an execute bit, and one whose content cannot be run. Three
// ticks must show exactly one box titled "OCR Program Not Started" with the path and the system's
// reason, and must log the failure.
TEST_F(LocalOcrLaunchTest, AProgramThatCannotStartIsToldOnceAndTriedAgainOnlyOnceItChanges) {
  struct Case {
    const char* what;
    std::string content;
    fs::perms perms;
    const char* reason;
  };
  const Case cases[] = {
      {"no execute bit", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write, "Permission denied"},
      {"a Windows program", std::string("MZ\x90\0\3\0\0\0PE\0\0", 12), fs::perms::owner_all, "Exec format error"},
  };
  StartLog();
  SetLocalOcrOn();
  const std::string program = InstallScript("");
  for (const Case& c : cases) {
    // Cleared per case; the second case's new content counts as a change, so it is tried and
    // reported again.
    desktop.messages.clear();
    WriteFile(program, c.content);
    fs::permissions(program, c.perms);
    for (int tick = 0; tick < 3; ++tick) form.Timer1_Timer();
    ASSERT_EQ(desktop.messages.size(), 1u) << c.what;
    EXPECT_EQ(desktop.messages[0].title, "OCR Program Not Started") << c.what;
    EXPECT_NE(desktop.messages[0].text.find(program + " could not be started: " + c.reason), std::string::npos)
        << desktop.messages[0].text;
    EXPECT_NE(LogText().find("FolvexOcr.exe could not be started."), std::string::npos) << c.what;
  }
  // Mended: the next tick starts it, without another box.
  InstallScript("sleep 30\n");
  form.Timer1_Timer();
  EXPECT_EQ(WaitForStandIns(1).size(), 1u);
  EXPECT_EQ(desktop.messages.size(), 1u);
}

}  // namespace
}  // namespace folvex::test
