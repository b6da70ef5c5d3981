// Start-up and shutdown of the station, on a temporary home.
#include <gtest/gtest.h>

#include <filesystem>

#include "jobs/ScanJob.h"
#include "settings/StationFolders.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// A scanner system with one source, chosen and opening, whose own dialog cannot be
// hidden (so no setting is applied); it records the shutdown calls.
class InstalledScanners : public ScannerLibrary {
 public:
  // The scanner calls of the shutdown, in the order they were made.
  std::vector<std::string> calls;
  // A scanner system is present with one source, named "Test Source" both in the list and as the
  // default.
  int TWAIN_IsAvailable() override { return 1; }
  void StopFeed() override {}
  int TWAIN_CloseSource() override { return Record("CloseSource"); }
  int TWAIN_UnloadSourceManager() override { return Record("UnloadSourceManager"); }
  void TWAIN_Shutdown() override { Record("Shutdown"); }
  int TWAIN_GetSourceList() override { return 1; }
  std::string TWAIN_NextSourceNameVB() override { return "Test Source"; }
  std::string TWAIN_DefaultSourceNameVB() override { return "Test Source"; }
  int TWAIN_SelectImageSource(long) override { return 0; }
  // Opening the default source succeeds, and the status later names this source as the current
  // scanner.
  int TWAIN_OpenDefaultSource() override { return 1; }
  int TWAIN_State() override { return 4; }
  std::string TWAIN_SourceNameVB() override { return ""; }
  int TWAIN_HasControllableUI() override { return 0; }
  int TWAIN_SetIndicators(int) override { return 0; }
  int TWAIN_IsCapAvailable(int) override { return 0; }
  CapContainer TWAIN_Get(int) override { return {}; }
  int TWAIN_GetDuplexSupport() override { return 0; }
  int TWAIN_IsDuplexEnabled() override { return 0; }
  int TWAIN_EnableDuplex(int) override { return 0; }
  int TWAIN_HasFeeder() override { return 0; }
  int TWAIN_ProbablyHasFlatbed() override { return 0; }
  int TWAIN_IsFeederSelected() override { return 0; }
  int TWAIN_IsFeederLoaded() override { return 0; }
  int TWAIN_SelectFeeder(int) override { return 0; }
  int TWAIN_SetPaperSize(int) override { return 0; }
  int TWAIN_SetPixelType(int) override { return 0; }
  int TWAIN_SetBitDepth(int) override { return 0; }
  int TWAIN_GetPixelType() override { return 0; }
  int TWAIN_SetResolution(double) override { return 0; }
  int TWAIN_SetCurrentResolution(double) override { return 0; }
  double TWAIN_GetCurrentResolution() override { return 0; }
  int TWAIN_SetSaveFormat(int) override { return 0; }
  void TWAIN_ResetImageLayout() override {}
  int TWAIN_SetTiffCompression(int, int) override { return 0; }
  void TWAIN_SetHideUI(int) override {}
  int TWAIN_SetMultiTransfer(int) override { return 0; }
  void TWAIN_SetStopOnEmpty(int) override {}
  int TWAIN_AcquireToFilename(long, const std::string&) override { return -1; }
  int TWAIN_IsDone() override { return 1; }

 private:
  // Returns 1 so that each recorded shutdown call reports success.
  int Record(const std::string& call) {
    calls.push_back(call);
    return 1;
  }
};

class StartUpTest : public StationTest {
 protected:
  StartUpTest() {
    // Pause waits until SecondsSinceMidnight has moved more than its length away from the start;
    // on a standing clock that never happens.
    platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);  // a Wednesday; pauses need a running clock
    // The scanners go into ports before ScopedPorts is made from it, so the station started in
    // each test sees them.
    ports.twain = &scanners;
    scoped = std::make_unique<ScopedPorts>(ports);
  }

  // The working folder: FolvexTemp in the application-data folder under the temporary home.
  fs::path Working() { return home / ".local/share/FolvexTemp"; }
  // The log's name carries the weekday of the fixed clock.
  std::string Log() { return ReadFile(Working() / "FolvexScan/Log Files/FolvexScan_Wednesday.log"); }
  // Names the server root in serverpath.txt and gives it the users' root.
  void WriteServerPath(const std::string& path) {
    WriteFile(Working() / "serverpath.txt", path);
    // The user list is read from FilesToArchive under the server root; without it, start-up stops
    // with a "Path not Found" message.
    fs::create_directories(path + "/FilesToArchive");
  }

  const std::string dm = (root / "srv/dm").string();  // the server root
  InstalledScanners scanners;
  std::unique_ptr<ScopedPorts> scoped;
};

// Without serverpath.txt there is no server root: start-up gets as far as the user
// list, which ends the program.
TEST_F(StartUpTest, AFreshHomeGetsItsWorkingFoldersLogAndFirstControlStates) {
  frmScanner window;
  window.Form_Load();

  EXPECT_TRUE(fs::is_directory(Working() / "ScanTemp"));
  EXPECT_TRUE(fs::is_directory(Working() / "ScanErrors"));
  const std::string log = Log();
  const std::string working = Working().string();
  // The account's name is the last part of sArchivePath.
  const std::string user = window.folders.sArchivePath.substr(window.folders.sArchivePath.rfind('/') + 1);
  // The search starts at the logging banner, and each line is looked for after the one before, so
  // the lines must appear in this order.
  size_t at = log.find("-                      Initialized Logging                   -");
  // With no server root, the archive path is "/FilesToArchive/" followed by the account name, and
  // the user list fails on "/FilesToArchive".
  for (const std::string& line :
       {std::string("<Form_Load>  Start."), std::string("<Form_Load>  sServerPath=''"),
        "<Form_Load>  sArchivePath \\ sTargetPath ='/FilesToArchive/" + user + "'",
        "<Form_Load>  sTempPath='" + working + "/ScanTemp'", "<Form_Load>  sErrorPath='" + working + "/ScanErrors'",
        std::string("<Form_Load>  sRemoteScanPath=''"),
        std::string("<LoadUserList>  Folder does not exist.  Path='/FilesToArchive'")}) {
    // Stops at the first missing line, since the searches after it could only fail.
    ASSERT_NE(at, std::string::npos);
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line;
  }

  EXPECT_EQ(window.form.Text(), "Folvex Scan v1.0.0");
  for (Control* button : {&window.CmdStartJob, &window.cmdAddPages, &window.cmdCancelScan, &window.cmdCloseJob})
    EXPECT_FALSE(button->Enabled()) << button->Name();
  EXPECT_FALSE(window.chkAutoRotate.Enabled());
  EXPECT_EQ(window.lblStatus.Text(), "Please wait...loading scanner driver");
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 0");
  // The user list never loaded, so the chosen user keeps its start value.
  EXPECT_EQ(window.folders.sSendToUser, "Local Inbox");
  EXPECT_EQ(window.scanJob.nJobNumber, 1);
  EXPECT_FALSE(window.lblRes.Visible());
  EXPECT_TRUE(window.lblSettings.Visible());
  EXPECT_FALSE(window.Probar.Visible());
  EXPECT_FALSE(window.Timer1.Enabled());
  // The missing users' root is the only message shown.
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "Path not Found");
  EXPECT_TRUE(desktop.ended);
  EXPECT_FALSE(window.form.Visible());
  EXPECT_TRUE(scanners.calls.empty());  // ended at once, without the shutdown
}

TEST_F(StartUpTest, ServerPathEndsBeforeItsLineBreakAndAnOldWorkspaceIsReplaced) {
  WriteServerPath(dm + "\r\n");  // what a Windows "echo" writes; "\n" alone is the same
  // An old job folder in ScanTemp and an old MessageSC.txt are cleared at start; files in
  // ScanErrors are kept.
  WriteFile(Working() / "ScanTemp/job4/image.tif", "old page");
  WriteFile(Working() / "MessageSC.txt", "old message");
  WriteFile(Working() / "ScanErrors/kept.pdf", "kept");
  frmScanner window;
  window.Form_Load();

  EXPECT_EQ(window.folders.sServerPath, dm);
  // rfind with position 0 tests for a prefix: the archive path starts with the server root's
  // FilesToArchive folder.
  EXPECT_EQ(window.folders.sArchivePath.rfind(dm + "/FilesToArchive/", 0), 0u);
  // The target folder starts out as the archive path.
  EXPECT_EQ(window.folders.sTargetPath, window.folders.sArchivePath);
  EXPECT_TRUE(fs::is_empty(Working() / "ScanTemp"));
  EXPECT_FALSE(fs::exists(Working() / "MessageSC.txt"));
  EXPECT_TRUE(fs::exists(Working() / "ScanErrors/kept.pdf"));
}

TEST_F(StartUpTest, AFileNamedScanTempIsReplacedByTheFolder) {
  WriteServerPath(dm);
  WriteFile(Working() / "ScanTemp", "not a folder");
  frmScanner window;
  window.Form_Load();
  EXPECT_TRUE(fs::is_directory(Working() / "ScanTemp"));
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(StartUpTest, RemoteScanRootDecidesTheServerRootAndTheMenuCheck) {
  WriteServerPath(dm);
  const fs::path remote = root / "remote";
  fs::create_directories(remote / "alice");
  // Setup.ini names the remote scan root in its DEFAULTPATHS section, with Windows line ends.
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=" + remote.string() + "\r\n");
  {
    frmScanner window;
    window.Form_Load();
    // An existing remote root becomes the server root, while the archive path stays under the
    // server root from serverpath.txt.
    EXPECT_EQ(window.folders.sServerPath, remote.string());
    EXPECT_EQ(window.folders.sArchivePath.rfind(dm + "/FilesToArchive/", 0), 0u);
    EXPECT_EQ(window.mnuRemoteScan.Value(), 1);
    // In remote mode no user is chosen.
    EXPECT_EQ(window.folders.sSendToUser, "");
  }
  // With the remote root gone, a second start falls back to serverpath.txt.
  fs::remove_all(remote);
  frmScanner window;
  window.Form_Load();
  ASSERT_EQ(desktop.messages.size(), 3u);  // the third: the user list has no root
  EXPECT_EQ(desktop.messages[0].title, "Remote Scan Path Not Found");
  EXPECT_EQ(desktop.messages[1].title, "Folder Not Found");
  EXPECT_EQ(desktop.messages[1].text, "The currently selected Remote Scan Path cannot be accessed. Please re-select.");
  // The server root falls back to dm, the remote root stays as configured, the menu check is
  // cleared, and the program goes on.
  EXPECT_EQ(window.folders.sServerPath, dm);
  EXPECT_EQ(window.folders.sRemoteScanPath, remote.string());
  EXPECT_EQ(window.mnuRemoteScan.Value(), 0);
  EXPECT_FALSE(desktop.ended);
}

TEST_F(StartUpTest, ASecondCopyEndsBeforeTouchingAnything) {
  // Another platform takes the instance lock first, so this start finds a copy already running.
  LinuxPlatform first(LinuxPlatformOptions{programFolder.string(), "FolvexScan", (root / "instance.lock").string()});
  ASSERT_TRUE(first.AcquireSingleInstance());

  frmScanner window;
  window.Form_Load();
  EXPECT_TRUE(desktop.ended);
  EXPECT_TRUE(window.Unloaded());
  // Not even the working folder was made.
  EXPECT_FALSE(fs::exists(home / ".local/share/FolvexTemp"));
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(StartUpTest, WithoutAScannerSystemTheProgramEndsWithoutShutdown) {
  WriteServerPath(dm);
  // The scanner port is cleared and a second ScopedPorts made from ports, so this start finds no
  // scanner system.
  ports.twain = nullptr;
  ScopedPorts noScanners(ports);
  frmScanner window;
  window.Form_Load();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "There are no scanners currently installed on this computer. The program will now exit.");
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");
  EXPECT_TRUE(desktop.ended);
  EXPECT_TRUE(window.form.Visible());  // the window was shown first
  // Start-up ends before its closing log line.
  EXPECT_EQ(Log().find("</Form_Load>  End."), std::string::npos);
}

TEST_F(StartUpTest, ALeftoverThatCannotBeRemovedIsKeptAndStartUpGoesOn) {
  WriteServerPath(dm);
  // A cancelled job with a read-only page and a queued job in a read-only folder: they
  // may go, but their deletion is refused (permission denied) at every start.
  const std::string page = WriteFile(Working() / "ScanTemp/job1/image.tif", "page");
  WriteFile(Working() / "ScanTemp/job1/CancelJob.000", "");
  fs::permissions(page, fs::perms::owner_read);
  WriteFile(Working() / "ScanTemp/job3/image.tif", "page");
  WriteFile(Working() / "ScanTemp/job3/Queued.000", "1");
  // The folder keeps its read and enter rights but loses write, so the files in it cannot be
  // removed.
  fs::permissions(Working() / "ScanTemp/job3", fs::perms::owner_read | fs::perms::owner_exec);

  // Two starts in a row: each must log the notice once more, and neither may end the program or
  // show a message.
  for (int start = 1; start <= 2; ++start) {
    frmScanner window;
    window.Form_Load();
    EXPECT_FALSE(window.Unloaded()) << "start " << start;
    EXPECT_TRUE(desktop.messages.empty()) << "start " << start;
  }
  EXPECT_TRUE(fs::exists(page));
  EXPECT_TRUE(fs::is_directory(Working() / "ScanTemp/job3"));
  EXPECT_TRUE(fs::is_empty(Working() / "ScanErrors"));  // nothing to rescue; the steps after it ran
  const std::string log = Log();
  for (const char* job : {"job1", "job3"}) {
    const std::string notice = "<Form_Load>  '" + (Working() / "ScanTemp" / job).string() +
                               "' could not be removed (70 - Permission denied); it is left, and new jobs take the "
                               "next free job folder.";
    const size_t first = log.find(notice);
    ASSERT_NE(first, std::string::npos) << log;
    // A second notice after the first shows that the second start logged it again.
    EXPECT_NE(log.find(notice, first + 1), std::string::npos) << job;
    // The end line after the notice shows that start-up went on past the leftover.
    EXPECT_NE(log.find("</Form_Load>  End.", first), std::string::npos);
  }
  EXPECT_FALSE(desktop.ended);
  // Write rights are given back so the temporary folder can be removed after the test.
  fs::permissions(Working() / "ScanTemp/job3", fs::perms::owner_all);
}

TEST_F(StartUpTest, AnEmptyWorkingFolderEndsStartUpWithTheStartUpBox) {
  // No application-data folder can be had, and Setup.ini names no settings folder:
  // the working folder is empty text, and no path may be built from it.
  WriteFile(root / "blocker", "");
  // XDG_DATA_HOME lies under a plain file, so no application-data folder can be made there.
  setenv("XDG_DATA_HOME", (root / "blocker/data").c_str(), 1);
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=\r\n");
  frmScanner window;
  window.Form_Load();
  unsetenv("XDG_DATA_HOME");

  ASSERT_FALSE(desktop.messages.empty());
  const ShownMessage& box = desktop.messages.back();
  EXPECT_EQ(box.title, "FolvexScan Error");
  // rfind with position 0 checks that the text begins with the start-up error's opening sentence.
  EXPECT_EQ(box.text.rfind("There was an error initializing the FolvexScan Program.", 0), 0u);
  EXPECT_NE(box.text.find("\r\n\r\nThe error occurred in subroutine: Form_Load\r\nThe error reported is: "
                          "8 - 76 - Path not found on Line 8"),
            std::string::npos)
      << box.text;
  EXPECT_EQ(window.folders.sTempSettingsPath, "");
  EXPECT_EQ(window.folders.sTempPath, "");
  // The log keeps its folder beside the program, and writes there.
  EXPECT_NE(ReadFile(programFolder / "FolvexScan Log Files/FolvexScan_Wednesday.log").find("<Form_Load>  Start."),
            std::string::npos);
  EXPECT_TRUE(window.Unloaded());
  EXPECT_TRUE(desktop.ended);
  // Unlike the first test, this ending runs the scanner shutdown, in the order CloseSource,
  // UnloadSourceManager, Shutdown.
  EXPECT_EQ(scanners.calls, (std::vector<std::string>{"CloseSource", "UnloadSourceManager", "Shutdown"}));
}

TEST_F(StartUpTest, ExitRunsTheShutdownOnce) {
  WriteServerPath(dm);
  frmScanner window;
  window.Form_Load();
  EXPECT_TRUE(window.form.Visible());
  EXPECT_EQ(window.form.GetPlace().width, kNarrowWidth);
  EXPECT_EQ(window.folders.sSendToUser, "LOCAL INBOX");  // the user list's first entry
  // The scanner check ended the start-up: the station is ready to scan.
  EXPECT_EQ(window.lblStatus.Text(), "Current Scanner: Test Source");
  EXPECT_TRUE(window.CmdStartJob.Enabled());
  EXPECT_TRUE(window.Timer1.Enabled());
  EXPECT_NE(Log().find("</Form_Load>  End."), std::string::npos);
  EXPECT_TRUE(desktop.messages.empty());
  // Run.000 and the hourglass pointer are set so the exit can be seen to remove the one and
  // restore the other.
  WriteFile(Working() / "Run.000", "");
  desktop.pointer = MousePointer::Hourglass;

  window.mnuExit.UserClick();
  window.Unload();  // a second close does nothing more

  EXPECT_FALSE(fs::exists(Working() / "Run.000"));
  // Each shutdown call appears once although the window was closed twice.
  EXPECT_EQ(scanners.calls, (std::vector<std::string>{"CloseSource", "UnloadSourceManager", "Shutdown"}));
  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  EXPECT_TRUE(desktop.ended);
}

}  // namespace
}  // namespace folvex::test
