// Write points of the station against the two ways an office runs out of room: a full
// disk (a small tmpfs filled to the brim) and a file-size limit (RLIMIT_FSIZE). The
// rows: the acquisition file and the page file (while scanning), the PDF build, the
// error-folder rescue, the inbox delivery and the Settings.ini save. Each row runs in a
// child process, which starts with SIGXFSZ at its default and sets it up as the
// program's main does; the row checks that every page is kept, that no partial or
// temporary file is left and which error number the station showed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "jobs/ErrorFolder.h"
#include "jobs/ScanJob.h"
#include "ocr/OcrState.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "settings/StationFolders.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/jobs/ScanJobFixture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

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

// Files may grow to bytes from now on, as under `ulimit -f`.
// (The hard limit stays, so that the row can lift it again.)
void LimitFileSize(rlim_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs row in a child process, which starts with SIGXFSZ at its default and sets it up
// as the program's main does; the child's exit status, or -1 when it was killed (by
// SIGXFSZ, for instance).
int InChildProcess(const std::function<int()>& row) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    // What the program's main does before anything else.
    signal(SIGXFSZ, SIG_IGN);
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

class WriteFaultsTest : public StationTest {
 protected:
  WriteFaultsTest() {
    platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);
    UseVirtualScannerOnly(home.string());
    ports.twain = &scanners;
    scoped = std::make_unique<ScopedPorts>(ports);
    DebugLogInitialize();
  }

  // Runs row in a child process under the fault (a size limit of limitBytes).
  int InChild(Fault fault, const std::function<int()>& row, rlim_t limitBytes = 2048) {
    return InChildProcess([&] {
      if (fault == Fault::kSizeLimit) LimitFileSize(limitBytes);
      return row();
    });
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
    window.folders.sTempPath = temp.string();
    window.folders.sErrorPath = errors.string();
    window.folders.sTargetPath = inbox.string();
    window.folders.sSendToUser = "Local Inbox";
    window.ocrState.sOCRMode = ocr::OcrMode::Off;
    window.chkOCR.SetValue(0);
    window.scanJob.nJobNumber = 1;
    window.scanJob.nScanPageCount = pages;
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
  scanner::library::TwainScannerLibrary scanners{desktop};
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
                        window.folders.sTempSettingsPath = work.string();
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

// The PDF built in a full working folder, or past a size limit: "61 - Disk full", the
// pages kept, no partial PDF anywhere.
TEST_F(WriteFaultsTest, PdfBuild) {
  for (Fault fault : {Fault::kFullDisk, Fault::kSizeLimit}) {
    SCOPED_TRACE(FaultName(fault));
    SmallDisk small(root / FaultName(fault) / "small", 512 << 10);
    if (fault == Fault::kFullDisk && !small.Mounted()) GTEST_SKIP() << small.Reason();
    const fs::path work = fault == Fault::kFullDisk ? small.Folder() : root / FaultName(fault) / "work";
    OpenJob(work, 3);
    const std::string pages = ReadFile(temp / "job1/image.tif");
    if (fault == Fault::kFullDisk) small.Fill();

    // Below the size of the pages, so that the PDF cannot reach it.
    const rlim_t limit = fs::file_size(temp / "job1/image.tif") / 2;
    EXPECT_EQ(InChild(
                  fault, [&] { return CloseShowing("61 - Disk full"); }, limit),
              0)
        << DebugLogText();
    EXPECT_TRUE(Contents(inbox).empty());
    int copies = 0;
    for (const auto& [name, content] : Contents(work)) {
      copies += name.ends_with("image.tif") && content == pages;
      EXPECT_FALSE(name.ends_with(".pdf") || name.ends_with(".part")) << name << " left";
    }
    EXPECT_EQ(copies, 1) << "the job's pages are kept once";
  }
}

// A job kept in the error folder: on the disk of the working folder one rename, which
// needs no room; on another disk a copy that does not fit fails with "61 - Disk full",
// leaving the job whole where it was and no part of it in the error folder.
TEST_F(WriteFaultsTest, ErrorFolderRescue) {
  for (Fault fault : {Fault::kFullDisk, Fault::kSizeLimit}) {
    for (const bool otherDisk : {false, true}) {
      SCOPED_TRACE(std::string(FaultName(fault)) + (otherDisk ? ", error folder on another disk" : ", same disk"));
      const fs::path base = root / FaultName(fault) / (otherDisk ? "other" : "same");
      // The disk that runs out of room (or, under a size limit, the error folder's own).
      SmallDisk small(otherDisk ? base / "ScanErrors" : base, 512 << 10);
      if (!small.Mounted()) GTEST_SKIP() << small.Reason();
      OpenJob(base, 3);
      WriteFile(temp / "job1/Jobfile.dat", "AutoRotateOFF;Front Desk;English;AutoTrimOFF;FromScan");
      const auto job = Contents(temp / "job1");
      if (fault == Fault::kFullDisk) small.Fill();

      const rlim_t limit = fs::file_size(temp / "job1/image.tif") / 2;
      EXPECT_EQ(InChild(
                    fault,
                    [&] {
                      try {
                        KeepJobInErrorFolder((temp / "job1").string(), "", errors.string(), 1);
                      } catch (...) {
                        return base::DescribeCurrentException().number == base::kErrDiskFull && otherDisk ? 0 : 1;
                      }
                      return otherDisk ? 2 : 0;
                    },
                    limit),
                0);
      const fs::path kept = otherDisk ? temp / "job1" : errors / "job1";
      EXPECT_EQ(Contents(kept), job);
      EXPECT_FALSE(fs::exists(otherDisk ? errors / "job1" : temp / "job1"));
    }
  }
}

// Pages written while scanning: into the acquisition file (by the scanner library) and
// appended to the job's page file. A 3-page job gets "Add Pages", and the fault comes
// before the run (the acquisition file of its first page fails) or once its second page
// is in the acquisition file (the append fails). Each row runs a whole job in a child:
// the pages before stay whole, the box says "61 - Disk full"; once there is room again
// the page is fed again and the job closes with every page.
using ScanWriteFaultsTest = ScanJobFixture;

TEST_F(ScanWriteFaultsTest, AcquisitionFileAndPageFile) {
  SmallDisk disk(ScanTemp(), 8 << 20);
  FOLVEX_SKIP_WITHOUT(disk);
  fs::create_directories(window.folders.sTargetPath);
  const struct {
    Fault fault;
    bool intoPageFile;
  } rows[] = {
      {Fault::kFullDisk, false},
      {Fault::kFullDisk, true},
      {Fault::kSizeLimit, false},
      {Fault::kSizeLimit, true},
  };
  int delivered = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(FaultName(row.fault)) +
                 (row.intoPageFile ? " at the page file" : " at the acquisition file"));
    const int kept = row.intoPageFile ? 4 : 3;
    const std::string image = (JobFolder() / "image.tif").string();
    // Bit 1: the box; 2: the page count; 4: the pages kept; 8: the page fed again;
    // 16: the close.
    const int failed = InChildProcess([&] {
      desktop.messages.clear();
      UseVirtualScanner("FeederPages=3\n");
      StartJob();
      const auto bring = [&] {
        if (row.fault == Fault::kFullDisk)
          disk.Fill();
        else
          LimitFileSize(scanner.delivered.front().size() / 2);
      };
      if (row.intoPageFile)
        scanner.afterPage = [&](int page, const std::string&) {
          if (page == 5) bring();
        };
      else
        bring();
      UseVirtualScanner("FeederPages=3\n");
      AddPages();
      scanner.afterPage = nullptr;
      disk.Free();
      LimitFileSize(RLIM_INFINITY);
      int result = 0;
      // The debug log is a file too: past a size limit its one box says so ("cDebug...").
      std::erase_if(desktop.messages, [](const ShownMessage& m) { return m.text.starts_with("cDebug."); });
      if (desktop.messages.size() != 1 || desktop.messages[0].text.find("(61 - Disk full)") == std::string::npos)
        result |= 1;
      if (window.TxtPages.Text() != "Pages: " + std::to_string(kept)) result |= 2;
      bool whole = TiffPageCount(image) == kept;
      for (int page = 0; whole && page < kept; ++page)
        whole = PagePixels(image, page) == PagePixels(DeliveredFile(page + 1), 0);
      if (!whole) result |= 4;
      UseVirtualScanner("FeederPages=1\n");
      AddPages();
      if (TiffPageCount(image) != kept + 1) result |= 8;
      window.cmdCloseJob_Click();
      if (desktop.messages.size() != 1 || fs::exists(JobFolder())) result |= 16;
      if (result != 0)
        for (const auto& message : desktop.messages) std::fprintf(stderr, "box: %s\n", message.text.c_str());
      return result;
    });
    EXPECT_EQ(failed, 0) << DebugLogText();
    ++delivered;
    const fs::path pdf = fs::path(window.folders.sTargetPath) / ("Scanner-" + std::to_string(delivered) + ".pdf");
    EXPECT_EQ(PdfPageCount(pdf.string()), kept + 1);
    // Nothing is left but the acquisition file, which every page overwrites.
    for (const auto& [name, content] : Contents(ScanTemp())) EXPECT_TRUE(name.starts_with("Temp.")) << name << " left";
  }
}

}  // namespace
}  // namespace folvex::test
