// ProgramLoaded on the real process list, and programs started by the platform.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "base/StationError.h"
#include "ocr/ProcessList.h"
#include "tests/ocr/OcrTestSupport.h"

extern char** environ;

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using ProcessListTest = OcrTest;

// Starts a program in a process group of its own with the given arguments (argv[0]
// first).
pid_t Spawn(const char* program, std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, program, nullptr, &attributes, args.data(), environ), 0);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Ends the program and everything it started.
void EndGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(ProcessListTest, FindsARunningProgramByItsPathInAnyLetterCaseUntilItEnds) {
  EXPECT_EQ(getVersion(), kPlatformProcessPaths);
  const std::string folder = (root / "Programs").string();
  const std::string program = InstallStandIn("FOLVEXOCR.EXE", folder);
  EXPECT_FALSE(ProgramLoaded("FolvexOCR.exe"));

  platform->StartProgram(program);
  const std::vector<pid_t> started = WaitForStandIns(1, folder);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(ProgramLoaded("FolvexOCR.exe"));
  EXPECT_TRUE(ProgramLoaded("programs/folvexocr"));

  // Nobody waits for the started program, yet once it is killed nothing of it stays.
  kill(started[0], SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return ProcessGone(started[0]); })) << "zombie left behind";
  EXPECT_FALSE(ProgramLoaded("FolvexOCR.exe"));
}

TEST_F(ProcessListTest, TheFirstArgumentCountsLaterArgumentsDoNot) {
  // A program run through a loader (as a Windows program under wine) shows its own name
  // only as its first argument.
  const pid_t named = Spawn("/bin/sleep", {"/opt/Folvex/FolvexOcr.exe", "30"});
  EXPECT_TRUE(WaitFor([] { return ProgramLoaded("FOLVEXOCR.EXE"); }));
  EndGroup(named);
  EXPECT_FALSE(ProgramLoaded("FOLVEXOCR.EXE"));

  const pid_t mentioned = Spawn("/bin/sh", {"sh", "-c", "sleep 30; true", "FolvexOcr.exe"});
  // Its arguments show once its start is complete.
  ASSERT_TRUE(WaitFor([&] { return !ReadFile("/proc/" + std::to_string(mentioned) + "/cmdline").empty(); }));
  EXPECT_FALSE(ProgramLoaded("FOLVEXOCR.EXE"));
  EndGroup(mentioned);
}

// The OCR service runs the same executable with arguments ("FolvexOcr.exe serve ROOT"):
// it is not the local OCR program, whose jobs would otherwise wait for ever.
TEST_F(ProcessListTest, TheOcrServiceIsNotTakenForTheLocalProgram) {
  const pid_t service =
      Spawn("/bin/bash", {"bash", "-c", "exec -a /opt/Folvex/FolvexOcr.exe tail serve -F 2>/dev/null"});
  ASSERT_TRUE(WaitFor(
      [&] { return ReadFile("/proc/" + std::to_string(service) + "/cmdline").find("serve") != std::string::npos; }));
  EXPECT_FALSE(ProgramLoaded("FolvexOCR.exe"));
  const pid_t local = Spawn("/bin/sleep", {"/opt/Folvex/FolvexOcr.exe", "30"});
  EXPECT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));
  EndGroup(local);
  EndGroup(service);
}

TEST_F(ProcessListTest, AProcessThatTurnsIntoTheProgramIsSeen) {
  const pid_t later = Spawn("/bin/bash", {"bash", "-c", "sleep 0.3; exec -a /opt/Folvex/FolvexOcr.exe sleep 30"});
  EXPECT_FALSE(ProgramLoaded("FolvexOCR.exe"));
  EXPECT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));
  EndGroup(later);
}

TEST_F(ProcessListTest, AProgramThatCannotStartIsAFailureWithTheStationsNumber) {
  const std::string notExecutable = WriteFile(root / "Programs/FolvexOcr.exe", "#!/bin/sh\n");
  fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::string path;
    int32_t number;
  };
  for (const Case& c : {Case{notExecutable, base::kErrPermissionDenied},
                        Case{(root / "Programs/Missing.exe").string(), base::kErrFileNotFound}}) {
    try {
      platform->StartProgram(c.path);
      ADD_FAILURE() << c.path << " started";
    } catch (const base::StationError& e) {
      EXPECT_EQ(e.number(), c.number) << c.path;
    }
  }
}

TEST_F(ProcessListTest, AScriptIsSeenByItsPathWhoeverStartedIt) {
  // The kernel runs a "#!" file as its interpreter with the script's path as the first
  // argument: neither the executable nor argv[0] names the program.
  const std::string script = InstallScript("sleep 30\n");
  const pid_t external = Spawn(script.c_str(), {script});
  EXPECT_TRUE(WaitFor([] { return ProgramLoaded("FolvexOCR.exe"); }));
  EndGroup(external);
  EXPECT_TRUE(WaitFor([] { return !ProgramLoaded("FolvexOCR.exe"); }));
}

TEST_F(ProcessListTest, AProgramTheStationStartedCountsAsRunningWhileItLives) {
  // It soon shows under another name altogether.
  const std::string program = InstallScript("exec /bin/bash -c 'exec -a other-name sleep 30'\n");
  platform->StartProgram(program);
  const std::vector<pid_t> started = WaitForStandIns(1);
  ASSERT_EQ(started.size(), 1u);
  ASSERT_TRUE(WaitFor(
      [&] { return ReadFile("/proc/" + std::to_string(started[0]) + "/cmdline").rfind("other-name", 0) == 0; }));
  EXPECT_TRUE(ProgramLoaded("FolvexOCR.exe"));
  kill(started[0], SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return ProcessGone(started[0]); }));
  EXPECT_FALSE(ProgramLoaded("FolvexOCR.exe"));
}

}  // namespace
}  // namespace folvex::test
