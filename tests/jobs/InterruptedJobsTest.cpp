// The next start after a station was stopped: jobs that never left the station are kept
// in the error folder, jobs closed for the local OCR program wait for it, and only what
// is kept elsewhere or was given up is removed from the scan work folder. No failure of
// the rescue costs a page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "diagnostics/ErrorReport.h"
#include "jobs/ScanJob.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StationTest.h"
#include "tests/support/Unwritable.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

ino_t InodeOf(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class InterruptedJobsTest : public StationTest {
 protected:
  InterruptedJobsTest() {
    platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);
    UseVirtualScannerOnly(home.string());
    WriteServerPath();
    fs::create_directories(root / "server/FilesToArchive");  // the users' inboxes
    ports.twain = &scanners;
    scoped = std::make_unique<ScopedPorts>(ports);
  }
  void WriteServerPath() { WriteFile(Working() / "serverpath.txt", (root / "server").string()); }
  fs::path Working() const { return home / ".local/share/FolvexTemp"; }
  fs::path Temp() const { return Working() / "ScanTemp"; }
  fs::path Errors() const { return Working() / "ScanErrors"; }
  std::string Log() const { return DebugLogText(); }
  std::vector<std::string> Names(const fs::path& folder) const { return FolderNames(folder.string()); }
  // Every file under a folder and its content, by path within the folder.
  std::map<std::string, std::string> Contents(const fs::path& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = ReadFile(entry.path());
    return files;
  }
  // An interrupted job of the Local route: its ticket and three pages of 100 KB.
  std::map<std::string, std::string> WriteInterruptedJob(const fs::path& folder) {
    WriteFile(folder / "Jobfile.dat", "AutoRotateON;front desk;English;AutoTrimOFF;FromScan");
    for (int page = 1; page <= 3; ++page)
      WriteFile(folder / ("image-" + std::to_string(page) + ".tif"), std::string(100 * 1024, char('a' + page)));
    return Contents(folder);
  }
  // Runs start-up in a window of its own, as a new run of the program does.
  void Restart() {
    frmScanner window;
    window.Form_Load();
    ASSERT_FALSE(desktop.ended);
  }

  scanner::library::TwainScannerLibrary scanners{desktop};
  std::unique_ptr<ScopedPorts> scoped;
};

TEST_F(InterruptedJobsTest, ARestartTreatsEachJobAsItsStateAllows) {
  struct Job {
    const char* folder;
    std::map<std::string, std::string> files;
    const char* after;  // "kept in <error folder>", "stays" or "gone"
  };
  const Job jobs[] = {
      {"job1",
       {{"Jobfile.dat", "AutoRotateOFF;Clerk1;English;AutoTrimOFF;FromScan"}, {"image.tif", "open, Off"}},
       "kept in job2"},  // job1 of the error folder is taken
      {"job2", {{"image-1.tif", "open, Local"}, {"image-2.tif", "page 2"}}, "kept in job3"},
      {"job3", {{"Jobfile.dat", "t"}, {"image-1.tif", "closed"}, {"EndOfJob.000", "1"}}, "stays"},
      {"job4", {{"image-1.tif", "cancelled"}, {"CancelJob.000", ""}}, "gone"},
      {"job5", {{"image.tif", "queued"}, {"Queued.000", "1"}}, "gone"},
      {"job6", {{"image.tif", "delivered"}, {"Delivered.000", "1"}}, "gone"},
      {"job7", {{"Jobfile.dat", "a job without pages"}}, "gone"},
      {"other", {{"image.tif", "not a job folder"}}, "stays"},
  };
  for (const Job& job : jobs)
    for (const auto& [name, content] : job.files) WriteFile(Temp() / job.folder / name, content);
  WriteFile(Temp() / "Temp.TIF", "the last acquired page");
  WriteFile(Temp() / "Scanner-4.pdf", "a PDF being built");
  WriteFile(Errors() / "job1/image.tif", "kept by an earlier run");
  const ino_t job1Pages = InodeOf(Temp() / "job1/image.tif");

  Restart();

  for (const Job& job : jobs) {
    const std::string after = job.after;
    if (after == "gone") {
      EXPECT_FALSE(fs::exists(Temp() / job.folder)) << job.folder;
    } else if (after == "stays") {
      EXPECT_EQ(Contents(Temp() / job.folder), job.files) << job.folder;
    } else {
      const fs::path kept = Errors() / after.substr(8);
      EXPECT_FALSE(fs::exists(Temp() / job.folder)) << job.folder;
      EXPECT_EQ(Contents(kept), job.files) << job.folder;
      EXPECT_NE(Log().find("<Form_Load>  The interrupted job '" + (Temp() / job.folder).string() + "' was kept in '" +
                           kept.string() + "'."),
                std::string::npos)
          << job.folder;
    }
  }
  EXPECT_EQ(Names(Temp()), (std::vector<std::string>{"job3", "other"}));
  EXPECT_EQ(Names(Errors()), (std::vector<std::string>{"job1", "job2", "job3"}));
  EXPECT_EQ(ReadFile(Errors() / "job1/image.tif"), "kept by an earlier run");
  // Within one file system the pages were renamed, not copied.
  EXPECT_EQ(InodeOf(Errors() / "job2/image.tif"), job1Pages);
  EXPECT_LT(Log().find("The interrupted job"), Log().find("</Form_Load>  End."));
  // One box tells where the pages now lie, once: the next start finds nothing to keep.
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "Unfinished Scan Job Kept");
  EXPECT_EQ(desktop.messages[0].text,
            "The station was stopped while a scan job was open. Its pages were kept in:\r\n" +
                (Errors() / "job2").string() + "\r\n" + (Errors() / "job3").string() +
                "\r\n\r\nScan the job again, or build its PDF from the image.tif there with folvex-pdf.");
  desktop.messages.clear();
  Restart();
  EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
}

TEST_F(InterruptedJobsTest, TheFirstStartMakesTheErrorFolderForAnInterruptedJob) {
  WriteFile(Temp() / "job1/image-1.tif", "page one");
  Restart();
  EXPECT_EQ(ReadFile(Errors() / "job1/image-1.tif"), "page one");
  EXPECT_TRUE(fs::is_empty(Temp()));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_NE(desktop.messages[0].text.find((Errors() / "job1").string()), std::string::npos);
}

// The whole working folder on a disk with not one byte free: the rescue needs none.
TEST_F(InterruptedJobsTest, AFullWorkingFolderStillKeepsEveryPage) {
  fs::create_directories(Working());
  const fs::path logs = root / "logs";  // the log on another disk, so that it can be read
  fs::create_directories(logs);
  SmallDisk disk(Working(), 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  WriteServerPath();
  fs::create_symlink(logs, Working() / platform->ProgramName());
  const auto pages = WriteInterruptedJob(Temp() / "job3");
  fs::create_directories(Errors());
  disk.Fill();

  Restart();
  EXPECT_EQ(Contents(Errors() / "job3"), pages);
  EXPECT_FALSE(fs::exists(Temp() / "job3"));
  EXPECT_NE(Log().find("The interrupted job '" + (Temp() / "job3").string() + "' was kept in '" +
                       (Errors() / "job3").string() + "'."),
            std::string::npos)
      << Log();
}

// An error folder that cannot take the job: its pages stay whole where they are, the
// user learns where, and the next start with room tries again.
TEST_F(InterruptedJobsTest, AJobTheErrorFolderCannotTakeStaysWholeAndTheBoxSaysWhere) {
  struct Case {
    const char* what;
    const char* error;
  };
  for (const Case& c : {Case{"read-only error folder", "70 - Permission denied"},
                        Case{"full error folder on a disk of its own", "61 - Disk full"}}) {
    SCOPED_TRACE(c.what);
    const bool full = std::string(c.what).rfind("full", 0) == 0;
    fs::remove_all(Temp());
    desktop.messages.clear();
    const auto pages = WriteInterruptedJob(Temp() / "job1");
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<Unwritable> readOnly;
    fs::create_directories(Errors());
    if (full) {
      disk = std::make_unique<SmallDisk>(Errors(), 128 << 10);  // a copy is needed, and does not fit
      if (!disk->Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
      WriteFile(Errors() / "job1/image.tif", "kept by an earlier run");
    } else {
      readOnly = std::make_unique<Unwritable>(std::vector<fs::path>{Errors()});
    }

    Restart();
    readOnly.reset();
    EXPECT_EQ(Contents(Temp() / "job1"), pages);
    EXPECT_EQ(Names(Errors()), full ? std::vector<std::string>{"job1"} : std::vector<std::string>{});
    ASSERT_EQ(desktop.messages.size(), 1u);
    const std::string& text = desktop.messages[0].text;
    EXPECT_NE(text.find("A scan job could not be rescued"), std::string::npos) << text;
    EXPECT_NE(text.find("could not be moved to the error folder " + Errors().string()), std::string::npos) << text;
    EXPECT_NE(text.find("The pages are still in:\r\n" + (Temp() / "job1").string() + " (" + c.error + ")"),
              std::string::npos)
        << text;
    EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");

    disk.reset();  // room again: the next start keeps the job
    desktop.messages.clear();
    Restart();
    EXPECT_EQ(Contents(Errors() / "job1"), pages);
    EXPECT_FALSE(fs::exists(Temp() / "job1"));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, "Unfinished Scan Job Kept");
    fs::remove_all(Errors());
  }
}

// A read-only leftover "job1" on another disk than the error folder: copied once (the
// copy flushed before anything is deleted), never again, and it blocks no job.
TEST_F(InterruptedJobsTest, AReadOnlyLeftoverIsKeptOnceAndTheNextJobTakesTheNextFolder) {
  fs::create_directories(Errors());
  SmallDisk errorDisk(Errors(), 4 << 20);
  if (!errorDisk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const auto pages = WriteInterruptedJob(Temp() / "job1");
  Unwritable readOnly({Temp() / "job1"});

  Restart();
  Restart();
  EXPECT_EQ(Contents(Temp() / "job1"), pages);  // left as it was
  ASSERT_EQ(Names(Errors()), std::vector<std::string>{"job1"});
  auto kept = Contents(Errors() / "job1");
  EXPECT_EQ(kept.count("KeptFrom.txt"), 1u);
  kept.erase("KeptFrom.txt");
  EXPECT_EQ(kept, pages);
  EXPECT_NE(Log().find("' at an earlier start; what is left of it is not copied again."), std::string::npos);

  frmScanner window;
  window.Form_Load();
  window.CmdStartJob_Click();
  EXPECT_FALSE(desktop.ended);
  EXPECT_EQ(window.scanJob.nJobNumber, 2);
  EXPECT_EQ(TiffPageCount((Temp() / "job2/image.tif").string()), 3);
  EXPECT_TRUE(window.cmdCloseJob.Enabled());
  EXPECT_EQ(Contents(Temp() / "job1"), pages);
}

}  // namespace
}  // namespace folvex::test
