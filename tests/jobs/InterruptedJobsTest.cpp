// A station stopped mid-job: the next start keeps the job's pages in the error folder
// before it empties the scan work folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/window/frmScanner.h"
#include "diagnostics/ErrorReport.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

class InterruptedJobsTest : public StationTest {
 protected:
  InterruptedJobsTest() {
    platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);
    UseVirtualScannerOnly(home.string());
    WriteFile(Working() / "serverpath.txt", (root / "server").string());
    fs::create_directories(root / "server/FilesToArchive");  // the users' inboxes
    ports.twain = &scanners;
    scoped = std::make_unique<ScopedPorts>(ports);
  }
  fs::path Working() const { return home / ".local/share/FolvexTemp"; }
  std::string Log() const { return DebugLogText(); }
  std::vector<std::string> Names(const fs::path& folder) const { return FolderNames(folder.string()); }

  TwainScannerLibrary scanners;
  std::unique_ptr<ScopedPorts> scoped;
};

TEST_F(InterruptedJobsTest, JobsLeftWithoutAMarkerAreKeptAndTheRestIsCleared) {
  const fs::path temp = Working() / "ScanTemp";
  fs::create_directories(temp / "job3");
  WriteG4Tiff((temp / "job3/image.tif").string(), 2);  // Off route, killed before the close
  WriteFile(temp / "job3/Jobfile.dat", "AutoRotateOFF;Clerk1;English;AutoTrimOFF;FromScan");
  fs::create_directories(temp / "job4");
  WriteG4PageFiles((temp / "job4").string(), 2);  // Local route, no end marker yet
  WriteFile(temp / "job5/image-1.tif", "handed to the local OCR program");
  WriteFile(temp / "job5/EndOfJob.000", "1");
  WriteFile(temp / "job6/image-1.tif", "cancelled");
  WriteFile(temp / "job6/CancelJob.000", "");
  WriteFile(temp / "job7/image.tif", "queued for the remote OCR service");
  WriteFile(temp / "job7/Queued.000", "1");
  WriteFile(temp / "job8/Jobfile.dat", "a job without pages");
  WriteFile(temp / "other/image.tif", "not a job folder");
  WriteFile(temp / "Temp.TIF", "the last acquired page");
  WriteFile(Working() / "ScanErrors/job3/image.tif", "kept by an earlier run");
  const std::string job3Pages = ReadFile(temp / "job3/image.tif");
  const std::string job4Page2 = ReadFile(temp / "job4/image-2.tif");

  frmScanner window;
  window.Form_Load();

  const fs::path errors = Working() / "ScanErrors";
  EXPECT_EQ(Names(errors), (std::vector<std::string>{"job3", "job4", "job5"}));
  EXPECT_EQ(ReadFile(errors / "job3/image.tif"), "kept by an earlier run");
  EXPECT_EQ(Names(errors / "job4"), (std::vector<std::string>{"Jobfile.dat", "image.tif"}));
  EXPECT_EQ(ReadFile(errors / "job4/image.tif"), job3Pages);
  EXPECT_EQ(Names(errors / "job5"), (std::vector<std::string>{"image-1.tif", "image-2.tif"}));
  EXPECT_EQ(ReadFile(errors / "job5/image-2.tif"), job4Page2);
  EXPECT_TRUE(fs::is_empty(temp));
  const std::string log = Log();
  EXPECT_NE(log.find("<Form_Load>  The interrupted job '" + (temp / "job3").string() + "' was kept in '" +
                     (errors / "job4").string() + "'."),
            std::string::npos);
  EXPECT_NE(log.find("<Form_Load>  The interrupted job '" + (temp / "job4").string() + "' was kept in '" +
                     (errors / "job5").string() + "'."),
            std::string::npos);
  EXPECT_LT(log.find("The interrupted job"), log.find("</Form_Load>  End."));
}

TEST_F(InterruptedJobsTest, TheFirstStartMakesTheErrorFolderForAnInterruptedJob) {
  WriteFile(Working() / "ScanTemp/job1/image-1.tif", "page one");
  frmScanner window;
  window.Form_Load();
  EXPECT_EQ(ReadFile(Working() / "ScanErrors/job1/image-1.tif"), "page one");
  EXPECT_TRUE(fs::is_empty(Working() / "ScanTemp"));
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace folvex::test
