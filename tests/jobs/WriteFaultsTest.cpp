// Write points of the station against the two ways an office runs out of room: a full
// disk (a small tmpfs filled to the brim) and a file-size limit (RLIMIT_FSIZE). Each row
// runs in a child process, which starts with SIGXFSZ at its default and sets it up as
// the program's main does; the parent then checks that every page is kept, that no
// partial or temporary file is left and which error number the station showed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "base/window/frmScanner.h"
#include "diagnostics/ErrorReport.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/jobs/ExfatMount.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

enum class Fault { kFullDisk, kSizeLimit };

const char* FaultName(Fault fault) { return fault == Fault::kFullDisk ? "a full disk" : "a file-size limit"; }

// Takes whatever room is left on the file system of folder.
// Files below folder, the filler left out, with their content.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == ".filler") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

class WriteFaultsTest : public StationTest {
 protected:
  WriteFaultsTest() {
    platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);
    UseVirtualScannerOnly(home.string());
    ports.twain = &scanners;
    scoped = std::make_unique<ScopedPorts>(ports);
    DebugLogInitialize();
  }

  // Runs row in a child process under the fault (a size limit of limitBytes); the
  // child's exit status, or -1 when it was killed (by SIGXFSZ, for instance).
  int InChild(Fault fault, const std::function<int()>& row, rlim_t limitBytes = 2048) {
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_DFL);
      // What the program's main does before anything else.
      signal(SIGXFSZ, SIG_IGN);
      if (fault == Fault::kSizeLimit) {
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      int status = 3;
      try {
        status = row();
      } catch (...) {
      }
      _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // A job of the Off route as page processing leaves it, in the working folder under
  // work: image.tif with pages pages, counted.
  void OpenJob(const fs::path& work, int pages) {
    temp = work / "ScanTemp";
    errors = work / "ScanErrors";
    fs::create_directories(temp / "job1");
    fs::create_directories(errors);
    fs::create_directories(inbox);
    WriteG4Tiff((temp / "job1/image.tif").string(), pages);
    window.sTempPath = temp.string();
    window.sErrorPath = errors.string();
    window.sTargetPath = inbox.string();
    window.sSendToUser = "Local Inbox";
    window.sOCRMode = "Off";
    window.chkOCR.SetValue(0);
    window.nJobNumber = 1;
    window.nScanPageCount = pages;
    window.cmdCloseJob.SetEnabled(true);
  }

  // The close in the child: 0 when it showed the given error number, 1 otherwise.
  int CloseShowing(const std::string& numberAndText) {
    window.cmdCloseJob_Click();
    for (const auto& message : desktop.messages)
      if (message.text.find(numberAndText) != std::string::npos) return 0;
    return 1;
  }

  fs::path temp, errors;
  fs::path inbox = root / "server/FilesToArchive/zoë müller";
  TwainScannerLibrary scanners;
  std::unique_ptr<ScopedPorts> scoped;
  frmScanner window;
};

// Settings.ini saved at shutdown: the old file stays whole, nothing is left beside it
// (the save reports nothing, as before).
TEST_F(WriteFaultsTest, SettingsIniSave) {
  for (Fault fault : {Fault::kFullDisk, Fault::kSizeLimit}) {
    SCOPED_TRACE(FaultName(fault));
    SmallDisk small(root / FaultName(fault) / "small", 64 << 10);
    if (fault == Fault::kFullDisk && !small.Mounted()) GTEST_SKIP() << small.Reason();
    const fs::path work = fault == Fault::kFullDisk ? small.Folder() : root / "work";
    std::string settings = "[SCAN]\r\nOCRLanguage=1\r\nPaperSource=1\r\n[Notes]\r\n";
    while (settings.size() < 20000) settings += "Note=" + std::string(70, 'n') + "\r\n";
    WriteFile(work / "Settings.ini", settings);
    if (fault == Fault::kFullDisk) small.Fill();
    const auto before = Contents(work);

    EXPECT_EQ(InChild(fault,
                      [&] {
                        window.sTempSettingsPath = work.string();
                        window.GetIniFileSettings();
                        window.cmbResolution.SetText("300 dpi Resolution");
                        window.SaveIniSettings();
                        return 0;
                      }),
              0);
    EXPECT_EQ(Contents(work), before);
  }
}

// The PDF delivered into a full inbox: "61 - Disk full", nothing in the inbox, the
// pages kept. (Under a size limit the PDF, as big as the delivered copy, cannot be
// built in the first place: that is the PDF build row.)
TEST_F(WriteFaultsTest, InboxDeliveryIntoAFullDisk) {
  SmallDisk small(root / "small", 256 << 10);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  inbox = small.Folder() / "zoë müller";
  OpenJob(root / "FolvexTemp", 3);
  const std::string pages = ReadFile(temp / "job1/image.tif");
  small.Fill();

  EXPECT_EQ(InChild(Fault::kFullDisk, [&] { return CloseShowing("61 - Disk full"); }), 0) << DebugLogText();
  EXPECT_TRUE(Contents(inbox).empty());
  const auto kept = Contents(root / "FolvexTemp");
  int copies = 0;
  for (const auto& [name, content] : kept) copies += name.ends_with("image.tif") && content == pages;
  EXPECT_EQ(copies, 1) << "the job's pages are kept once";
}

}  // namespace
}  // namespace folvex::test
