// Scan jobs from the window's buttons: the job lifecycle, page acquisition and page
// processing with the virtual scanner (and SANE's test backend), the real imaging back
// end and the scripted desktop, checked on the window model, the files and the log.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>

#include "base/AppTitle.h"
#include "base/StationError.h"
#include "jobs/JobCommands.h"
#include "jobs/JobNames.h"
#include "jobs/ScanJob.h"
#include "ports/Imaging.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "tests/jobs/ScanJobFixture.h"
#include "tests/support/SmallDisk.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// SANE reads its configuration once a process: the test backend is there for every test.
const auto* const kSaneConfig = ::testing::AddGlobalTestEnvironment(new SaneConfigEnvironment(SaneTestBackendFiles()));

class ScanJobTest : public ScanJobFixture {
 protected:
  std::string ImageTif(int job = 1) const { return (JobFolder(job) / "image.tif").string(); }
  // Page i of image.tif holds exactly the pixels of the page the scanner delivered n-th.
  void ExpectPageIsDelivered(const std::string& file, int page, int delivered) {
    SCOPED_TRACE("page " + std::to_string(page) + " of " + file);
    const std::vector<uint32_t> pixels = PagePixels(file, page);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(pixels == PagePixels(DeliveredFile(delivered), 0));
  }
  bool Shown(const std::string& part) const {
    return std::any_of(desktop.messages.begin(), desktop.messages.end(),
                       [&](const ShownMessage& m) { return m.text.find(part) != std::string::npos; });
  }
  // Names in a folder, sorted.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  int Occurrences(const std::string& text, const std::string& part) const {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(ScanJobTest, ANewJobOnTheOffRouteThenAddPages) {
  UseVirtualScanner("FeederPages=3\n");
  EXPECT_EQ(Commands(), kReady);
  StartJob();

  const std::string file = ImageTif();
  ASSERT_EQ(TiffPageCount(file), 3);
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(PageFacts(file, page).compression, COMPRESSION_CCITTFAX4);
    ExpectPageIsDelivered(file, page, page + 1);
  }
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 3");
  EXPECT_EQ(window.scanJob.nScanPageCount, 3);
  EXPECT_EQ(Commands(), kOpen);
  EXPECT_EQ(window.lblStatus.Text(), "Scanner is empty. Add Pages, Cancel or Close ScanJob");
  EXPECT_FALSE(window.Probar.Visible());
  EXPECT_EQ(window.cmbFeeder.Text(), "Scan from SheetFeeder");  // loaded, so chosen for the run
  EXPECT_FALSE(fs::exists(JobFolder() / "image-1.tif"));
  EXPECT_NE(window.LEAD1.Image(), nullptr);  // the last page in the preview

  UseVirtualScanner("FeederPages=2\n");
  AddPages();
  ASSERT_EQ(TiffPageCount(file), 5);
  ExpectPageIsDelivered(file, 3, 4);
  ExpectPageIsDelivered(file, 4, 5);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 5");
  EXPECT_EQ(window.scanJob.nJobNumber, 1);
  EXPECT_FALSE(window.scanJob.bAddPages);
  EXPECT_EQ(Commands(), kOpen);
  const std::string log = LogText();
  EXPECT_EQ(Occurrences(log, "<ProcessPage>  2. Save File.  LEAD1.Save " + file), 5);
  // The scanner says when a page is the last of its batch: no acquisition after it.
  EXPECT_EQ(Occurrences(log, "<Scan>  Scanning.  OutputFile='" + window.folders.sTempPath + "/Temp.TIF'"), 5);
  EXPECT_NE(log.find("</cmdAddPages_Click>  End."), std::string::npos);
}

TEST_F(ScanJobTest, TheLocalRouteWritesOneFilePerPageNumberedThroughTheJob) {
  ChooseRoute(true);
  UseVirtualScanner("FeederPages=3\n");
  StartJob();
  UseVirtualScanner("FeederPages=2\n");
  AddPages();
  for (int n = 1; n <= 5; ++n) {
    const std::string page = (JobFolder() / ("image-" + std::to_string(n) + ".tif")).string();
    ASSERT_EQ(TiffPageCount(page), 1) << page;
    ExpectPageIsDelivered(page, 0, n);
  }
  EXPECT_FALSE(fs::exists(ImageTif()));
  EXPECT_NE(LogText().find("<ProcessPage>  1. Save File.  LEAD1.Save " + (JobFolder() / "image-5.tif").string()),
            std::string::npos);
}

TEST_F(ScanJobTest, AColourJobKeepsItsColourAndTheScannersJpegData) {
  UseVirtualScanner("FeederPages=2\n");
  StartJob({"Scan in Color", 100});
  const std::string file = ImageTif();
  ASSERT_EQ(TiffPageCount(file), 2);
  for (int page = 0; page < 2; ++page) {
    const TiffFacts facts = PageFacts(file, page);
    EXPECT_EQ(facts.compression, COMPRESSION_JPEG);
    EXPECT_EQ(facts.samplesPerPixel, 3);
    // The same JPEG data, so the same pixels as the acquisition decodes to.
    EXPECT_TRUE(PageStrip(file, page) == PageStrip(DeliveredFile(page + 1), 0));
    ExpectPageIsDelivered(file, page, page + 1);
  }
  const std::vector<uint32_t> pixels = PagePixels(file, 0);
  EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) {
    return std::abs(int(p & 0xFF) - int((p >> 8) & 0xFF)) > 60;  // some pixel is truly coloured
  }));
  EXPECT_NE(LogText().find("<ProcessPage>  4. Save File.  LEAD1.Save " + file), std::string::npos);
}

TEST_F(ScanJobTest, AnEmptyFeederAtTheStartLeavesNoJob) {
  UseVirtualScanner("Flatbed=0\nEmptyFeeder=1\n");
  StartJob();
  EXPECT_FALSE(fs::exists(JobFolder()));
  EXPECT_EQ(Commands(), kReady);
  EXPECT_EQ(window.scanJob.nJobNumber, 1);
  EXPECT_EQ(window.lblStatus.Text(), "Current Scanner: Folvex Virtual Scanner");
  EXPECT_TRUE(desktop.messages.empty());

  UseVirtualScanner("Flatbed=0\nFeederPages=1\n");
  StartJob();  // the same job number, its folder made afresh
  EXPECT_EQ(TiffPageCount(ImageTif(1)), 1);
}

TEST_F(ScanJobTest, AJamKeepsThePagesBeforeItAndNamesThePageToFeedAgain) {
  UseVirtualScanner("FeederPages=5\nErrorAtPage=3\nErrorKind=Jam\n");
  StartJob();
  EXPECT_EQ(TiffPageCount(ImageTif()), 2);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 2");
  EXPECT_EQ(Commands(), kOpen);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, base::kAppTitle);
  EXPECT_NE(desktop.messages[0].text.find("stopped at page 3 of the scan job: Paper jam"), std::string::npos)
      << desktop.messages[0].text;
  EXPECT_NE(desktop.messages[0].text.find("put page 3 and the pages after it back"), std::string::npos);

  UseVirtualScanner("FeederPages=3\n");  // pages 3 to 5 fed again
  AddPages();
  ASSERT_EQ(TiffPageCount(ImageTif()), 5);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 5");
  ExpectPageIsDelivered(ImageTif(), 2, 3);
}

// The cancel follows the route fixed at the job's start, as adding pages and closing do:
// the box ticked or unticked while the job is open does not change it.
TEST_F(ScanJobTest, AConfirmedCancelDiscardsTheJobOrHandsItToTheOcrSideAsRoutedAtItsStart) {
  const struct {
    bool localAtStart;
    bool tickedAtCancel;
  } cases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.localAtStart ? "local route" : "off route") + ", box " +
                 (c.tickedAtCancel ? "ticked" : "unticked") + " at the cancel");
    ChooseRoute(c.localAtStart);
    UseVirtualScanner("FeederPages=2\n");
    const int job = window.scanJob.nJobNumber;
    StartJob();
    window.chkOCR.SetValue(c.tickedAtCancel ? 1 : 0);
    window.form.SetWidth(kWideWidth);
    window.cmdCancelScan.UserClick();
    EXPECT_TRUE(window.scanJob.bCancelRequested);  // the timer asks and runs CancelJob on Yes
    EXPECT_EQ(window.form.GetPlace().width, kNarrowWidth);
    jobs::CancelJob(window);
    window.scanJob.bCancelRequested = false;
    EXPECT_EQ(fs::exists(JobFolder(job)), c.localAtStart);
    if (c.localAtStart) {
      EXPECT_EQ(ReadFile(JobFolder(job) / "CancelJob.000"), "");
      EXPECT_EQ(TiffPageCount((JobFolder(job) / "image-2.tif").string()), 1);
    }
    EXPECT_EQ(Commands(), kReady);
    EXPECT_EQ(window.TxtPages.Text(), "Pages: 0");
    EXPECT_EQ(window.scanJob.nScanPageCount, 0);
    EXPECT_EQ(window.scanJob.nJobNumber, job + 1);
    EXPECT_EQ(window.lblStatus.Text(), "Current Scanner: Folvex Virtual Scanner");
    EXPECT_EQ(scanner.TWAIN_State(), 3);
  }
}

// "Cancel Scan" during a run stops the feed once the page being scanned is in its file:
// the pages scanned stay in the job, which stays open, and the timer asks the usual
// question at its next tick.
TEST_F(ScanJobTest, CancelScanDuringARunStopsTheFeedAfterThePageBeingScanned) {
  for (const bool sane : {false, true}) {
    SCOPED_TRACE(sane ? "SANE test backend, ten sheets" : "virtual scanner, twenty sheets");
    if (sane)
      UseSaneTestBackend();
    else
      UseVirtualScanner("FeederPages=20\n");
    window.form.SetWidth(kWideWidth);
    bool pressed = false;
    desktop.onDoEvents = [&] {
      const int state = scanner.TWAIN_State();
      if (!pressed && (state == 6 || state == 7)) {
        EXPECT_EQ(Commands(), kScanning);
        window.cmdCancelScan.UserClick();
        pressed = true;
      }
    };
    const int job = window.scanJob.nJobNumber;
    const size_t deliveredBefore = scanner.delivered.size();
    StartJob(sane ? RunSettings{.dpi = 100, .feeder = true} : RunSettings{});
    desktop.onDoEvents = nullptr;
    ASSERT_TRUE(pressed);
    const int kept = TiffPageCount(ImageTif(job));
    EXPECT_GE(kept, 1);
    EXPECT_LE(kept, 2);
    EXPECT_EQ(scanner.delivered.size() - deliveredBefore, static_cast<size_t>(kept));
    EXPECT_EQ(window.TxtPages.Text(), "Pages: " + std::to_string(kept));
    EXPECT_TRUE(window.scanJob.bCancelRequested);
    EXPECT_EQ(window.form.GetPlace().width, kNarrowWidth);
    EXPECT_EQ(Commands(), kOpen);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
    jobs::CancelJob(window);  // answered Yes
    window.scanJob.bCancelRequested = false;
  }
}

TEST_F(ScanJobTest, APendingCancelLeavesOutThePagesThatArrive) {
  UseVirtualScanner("FeederPages=2\n");
  StartJob();
  window.scanJob.bCancelRequested = true;  // pressed after the run; the timer has not asked yet
  AddPages();
  EXPECT_EQ(scanner.delivered.size(), 4u);
  EXPECT_EQ(TiffPageCount(ImageTif()), 2);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 2");
  EXPECT_EQ(Commands(), kOpen);
}

// A fed sheet that left no image (its file missing or empty) is a failed page: it stays
// counted, so that the close finds the job a page short, warns and keeps it.
TEST_F(ScanJobTest, APageWithoutAFileOrWithAnEmptyOneStaysCountedAndTheCloseWarns) {
  fs::create_directories(window.folders.sTargetPath);
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty file" : "no file");
    desktop.messages.clear();
    const int job = window.scanJob.nJobNumber;
    UseVirtualScanner("FeederPages=4\n");
    scanner.afterPage = [&](int page, const std::string& path) {
      if (page % 4 != 3) return;
      if (empty)
        WriteFile(path, "");
      else
        fs::remove(path);
    };
    StartJob();
    EXPECT_EQ(window.TxtPages.Text(), "Pages: 4");
    ASSERT_EQ(TiffPageCount(ImageTif(job)), 3);
    ExpectPageIsDelivered(ImageTif(job), 2, static_cast<int>(scanner.delivered.size()));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_NE(LogText().find("*** ERROR *** FolvexScan.frmScanner.ProcessPage.5: 20144 - "), std::string::npos);

    window.cmdCloseJob_Click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find("4 pages were scanned but the final PDF file contains 3 pages"),
              std::string::npos)
        << desktop.messages[0].text;
    EXPECT_EQ(
        TiffPageCount((fs::path(window.folders.sErrorPath) / ("job" + std::to_string(job)) / "image.tif").string()), 3);
  }
}

// The route is fixed when the job starts: the box ticked or unticked while it is open
// neither splits its pages between image-<n>.tif and image.tif nor changes its close.
TEST_F(ScanJobTest, TheOcrBoxChangedDuringAJobDoesNotChangeItsRoute) {
  fs::create_directories(window.folders.sTargetPath);
  ChooseRoute(true);
  UseVirtualScanner("FeederPages=2\n");
  StartJob();
  // The buttons are pressed with the box as the user left it (choosing a resolution
  // ticks it again).
  window.chkOCR.UserClick();  // unticked while the job is open
  ASSERT_EQ(window.chkOCR.Value(), 0);
  window.cmdAddPages.UserClick();
  EXPECT_EQ(Names(JobFolder()),
            (std::vector<std::string>{"Jobfile.dat", "image-1.tif", "image-2.tif", "image-3.tif", "image-4.tif"}));
  window.cmdCloseJob_Click();
  EXPECT_EQ(ReadFile(JobFolder() / "EndOfJob.000"), "4");  // the local OCR program takes the whole job

  // Unticked at the start, ticked meanwhile: every page in image.tif, the PDF delivered.
  desktop.messages.clear();
  window.CmdStartJob.UserClick();
  ASSERT_EQ(window.scanJob.nJobNumber, 2);
  window.chkOCR.UserClick();
  ASSERT_EQ(window.chkOCR.Value(), 1);
  window.cmdAddPages.UserClick();
  EXPECT_EQ(Names(JobFolder(2)), std::vector<std::string>{"image.tif"});
  EXPECT_EQ(TiffPageCount(ImageTif(2)), 4);
  window.cmdCloseJob_Click();
  EXPECT_FALSE(fs::exists(JobFolder(2)));
  EXPECT_EQ(Names(window.folders.sTargetPath), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
}

TEST_F(ScanJobTest, AnUnreadablePageIsTriedFiftyTimesMoreThenReported) {
  UseVirtualScanner("FeederPages=3\n");
  scanner.afterPage = [&](int page, const std::string& path) {
    if (page == 2) WriteFile(path, "II* not really a page");
  };
  ClockMovesWithEvents(std::chrono::milliseconds(10));
  StartJob();
  const std::string log = LogText();
  // The first try and 50 more, 0.1 seconds apart.
  EXPECT_EQ(Occurrences(log, "<ProcessPage>  Previewing File."), 2 + 51);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "The scanner failed to deliver a valid Image file for processing. Please re-start the scan job. If this "
            "error re-occurs then please close the FolvexScan program, re-open it and try the job again.");
  EXPECT_EQ(desktop.messages[0].title, base::kAppTitle);
  EXPECT_NE(log.find("*** ERROR *** FolvexScan.frmScanner.ProcessPage.5: 20014 - "), std::string::npos);
  // The page stays counted though it was not saved; the run went on.
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 3");
  EXPECT_EQ(TiffPageCount(ImageTif()), 2);
  ExpectPageIsDelivered(ImageTif(), 1, 3);
}

// A scanner that fails (an I/O error, or gone) ends the run as a jam does: the pages
// saved before it stay in the open job, which can take more pages and be closed.
TEST_F(ScanJobTest, AScannerFailureKeepsTheSavedPagesInTheOpenJob) {
  fs::create_directories(window.folders.sTargetPath);
  const struct {
    const char* kind;
    const char* reported;
    bool addPages;  // the failure comes in an "Add Pages" run after two pages
  } cases[] = {
      {"IOError", "Error during device I/O", false},
      {"DeviceGone", "The scanner is no longer connected", false},
      {"IOError", "Error during device I/O", true},
      {"DeviceGone", "The scanner is no longer connected", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.addPages ? " in Add Pages" : " in the first run"));
    desktop.messages.clear();
    const int job = window.scanJob.nJobNumber;
    const std::string failing = std::string("FeederPages=3\nErrorAtPage=3\nErrorKind=") + c.kind + "\n";
    if (c.addPages) {
      UseVirtualScanner("FeederPages=2\n");
      StartJob();
      UseVirtualScanner(failing);
      AddPages();
    } else {
      UseVirtualScanner(failing);
      StartJob();
    }
    const int kept = c.addPages ? 4 : 2;
    ASSERT_EQ(TiffPageCount(ImageTif(job)), kept);
    EXPECT_EQ(window.TxtPages.Text(), "Pages: " + std::to_string(kept));
    EXPECT_EQ(Commands(), kOpen);
    EXPECT_EQ(window.lblStatus.Text(), "Scanner is empty. Add Pages, Cancel or Close ScanJob");
    EXPECT_FALSE(window.scanJob.bAddPages);
    EXPECT_FALSE(window.Unloaded());
    ASSERT_EQ(desktop.messages.size(), 1u);
    const std::string& text = desktop.messages[0].text;
    const std::string page = std::to_string(kept + 1);
    EXPECT_NE(text.find("The scanner stopped at page " + page + " of the scan job: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.reported), std::string::npos) << text;
    EXPECT_NE(text.find("The " + std::to_string(kept) + " page(s) scanned before it are kept."), std::string::npos);
    EXPECT_NE(text.find("put page " + page + " and the pages after it back"), std::string::npos);

    UseVirtualScanner("FeederPages=1\n");  // the scanner back, the failed page fed again
    AddPages();
    EXPECT_EQ(TiffPageCount(ImageTif(job)), kept + 1);
    ExpectPageIsDelivered(ImageTif(job), kept, static_cast<int>(scanner.delivered.size()));
    window.cmdCloseJob_Click();
    EXPECT_FALSE(fs::exists(JobFolder(job)));
    EXPECT_EQ(window.scanJob.nJobNumber, job + 1);
    EXPECT_EQ(desktop.messages.size(), 1u);  // delivered without a page-count warning
  }
  EXPECT_EQ(Names(window.folders.sTargetPath).size(), 4u);
}

TEST_F(ScanJobTest, AScannerFailureAtTheFirstPageLeavesNoJob) {
  UseVirtualScanner("FeederPages=3\nErrorAtPage=1\nErrorKind=IOError\n");
  StartJob();
  EXPECT_FALSE(fs::exists(JobFolder()));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "The scanning operation failed. The scan job was either cancelled or there was an error with the scanner.");
  EXPECT_EQ(Commands(), kReady);
  EXPECT_EQ(window.scanJob.nJobNumber, 1);
  EXPECT_FALSE(window.Unloaded());

  UseVirtualScanner("FeederPages=1\n");
  StartJob();  // a new job, its folder made afresh
  EXPECT_EQ(TiffPageCount(ImageTif()), 1);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 1");
}

// The scan work folder's disk runs full while a page is written: into the acquisition
// file, or into the job's page file. The pages before it stay, the box blames the disk,
// not the scanner, and once there is room the job goes on and closes whole.
TEST_F(ScanJobTest, AFullDiskWhileAPageIsWrittenKeepsThePagesBeforeIt) {
  SmallDisk disk(ScanTemp(), 8 << 20);
  FOLVEX_SKIP_WITHOUT(disk);
  fs::create_directories(window.folders.sTargetPath);
  for (const bool intoPageFile : {false, true}) {
    SCOPED_TRACE(intoPageFile ? "the page file" : "the acquisition file");
    desktop.messages.clear();
    const int job = window.scanJob.nJobNumber;
    UseVirtualScanner("FeederPages=3\n");
    StartJob();
    ASSERT_EQ(TiffPageCount(ImageTif(job)), 3);
    const int before = static_cast<int>(scanner.delivered.size());
    if (intoPageFile)
      scanner.afterPage = [&](int page, const std::string&) {
        if (page == before + 2) disk.Fill();  // the second page is in its file, not yet in the job
      };
    else
      disk.Fill();
    AddPages();
    scanner.afterPage = nullptr;

    const int kept = intoPageFile ? 4 : 3;
    EXPECT_EQ(TiffPageCount(ImageTif(job)), kept);
    ExpectPageIsDelivered(ImageTif(job), kept - 1, before + kept - 3);
    EXPECT_EQ(window.TxtPages.Text(), "Pages: " + std::to_string(kept));
    EXPECT_EQ(Commands(), kOpen);
    ASSERT_EQ(desktop.messages.size(), 1u);
    const std::string& text = desktop.messages[0].text;
    EXPECT_NE(text.find("Page " + std::to_string(kept + 1) +
                        " of the scan job could not be saved: there is no room "
                        "left on the disk that holds " +
                        window.folders.sTempPath + " (61 - Disk full)."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("scanner stopped"), std::string::npos) << text;
    EXPECT_NE(text.find("The " + std::to_string(kept) + " page(s) scanned before it are kept. Make room on that disk"),
              std::string::npos)
        << text;

    disk.Free();
    UseVirtualScanner("FeederPages=1\n");
    AddPages();
    EXPECT_EQ(TiffPageCount(ImageTif(job)), kept + 1);
    window.cmdCloseJob_Click();
    EXPECT_FALSE(fs::exists(JobFolder(job)));
    EXPECT_EQ(desktop.messages.size(), 1u);  // no page-count warning
  }
}

// The imaging control that fails in an unforeseen way (here: out of memory) at the
// fifth page ends the program; the four pages saved before it are moved to the error
// folder, and the fatal box says where.
TEST_F(ScanJobTest, AFailureThatEndsTheProgramMidRunKeepsThePagesInTheErrorFolder) {
  struct FailingSave : Imaging {
    Imaging& real;
    int saves = 0;
    explicit FailingSave(Imaging& imaging) : real(imaging) {}
    void Reset() override { real.Reset(); }
    void Load(const std::string& path) override { real.Load(path); }
    int BitsPerPixel() override { return real.BitsPerPixel(); }
    std::shared_ptr<const PreviewImage> Preview(int width, int height) override { return real.Preview(width, height); }
    void Save(const std::string& path, int format, int bitsPerPixel) override {
      if (++saves == 5) throw base::StationError(7, "Out of memory");
      real.Save(path, format, bitsPerPixel);
    }
  } failing(imaging);
  PortSet withFailingSave = Ports();
  withFailingSave.imaging = &failing;
  ScopedPorts scoped(withFailingSave);

  UseVirtualScanner("FeederPages=3\n");
  StartJob();
  AddPages();
  ASSERT_TRUE(window.Unloaded());
  ASSERT_EQ(desktop.messages.size(), 1u);
  const std::string& text = desktop.messages[0].text;
  const fs::path kept = fs::path(window.folders.sErrorPath) / "job1";
  EXPECT_NE(text.find("The error occurred in subroutine: TwainPro_PostScan"), std::string::npos) << text;
  EXPECT_NE(text.find("The pages of this job were kept in " + kept.string() + "."), std::string::npos) << text;
  EXPECT_EQ(TiffPageCount((kept / "image.tif").string()), 4);
  EXPECT_FALSE(fs::exists(JobFolder()));
}

// A folder left from before (a job waiting for the local OCR program, a leftover that
// could not be deleted), or a file of a job folder's name, is skipped: the job takes
// the next free folder and its number.
TEST_F(ScanJobTest, AJobTakesTheNextFreeJobFolder) {
  WriteFile(JobFolder(1) / "EndOfJob.000", "2");
  WriteFile(JobFolder(2), "a file where a job folder would go");
  StartJob();
  EXPECT_TRUE(desktop.messages.empty()) << desktop.messages[0].text;
  EXPECT_FALSE(window.Unloaded());
  EXPECT_EQ(window.scanJob.nJobNumber, 3);
  EXPECT_EQ(TiffPageCount((JobFolder(3) / "image.tif").string()), 3);
  EXPECT_EQ(ReadFile(JobFolder(1) / "EndOfJob.000"), "2");
  EXPECT_FALSE(fs::exists(JobFolder(1) / "image.tif"));
  EXPECT_EQ(Commands(), kOpen);
  EXPECT_NE(LogText().find("<Scan>  '" + JobFolder(1).string() + "' is left from before; the job takes '" +
                           JobFolder(3).string() + "'."),
            std::string::npos);
}

TEST_F(ScanJobTest, StartScanJobAsksForAUserInRemoteScanning) {
  window.folders.sRemoteScanPath = (home / "remote").string();
  window.folders.sSendToUser.clear();
  StartJob();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "A \"Scan To\" user must be selected before scanning by selecting a user from the \"Scan To User\" list "
            "box above.");
  EXPECT_EQ(desktop.messages[0].title, "No User Selected");
  EXPECT_EQ(Commands(), kReady);
  EXPECT_FALSE(fs::exists(JobFolder()));
  const std::string log = LogText();
  EXPECT_NE(log.find("<CmdStartJob_Click>  Start."), std::string::npos);
  EXPECT_NE(log.find("</CmdStartJob_Click>  End."), std::string::npos);
}

TEST_F(ScanJobTest, ThePreviewLayoutAndTheTitlePrompt) {
  const struct {
    int disablePreviewer;
    int requestName;
    std::optional<std::string> answer;
    int width;
    std::string title;
  } cases[] = {
      {0, 1, "Minutes of May", kWideWidth, "Minutes of May"},
      {0, 1, std::nullopt, kWideWidth, ""},
      {1, 0, std::nullopt, kNarrowWidth, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    window.form.SetWidth(kNarrowWidth);
    window.chkPreviewer.SetValue(c.disablePreviewer);
    window.chkRequestName.SetValue(c.requestName);
    window.scanJob.sJobName = jobs::TypedJobName("left from before");
    desktop.prompts.clear();
    desktop.inputAnswers = {c.answer};
    UseVirtualScanner("Flatbed=0\nEmptyFeeder=1\n");
    StartJob();
    EXPECT_EQ(window.form.GetPlace().width, c.width);
    EXPECT_EQ(window.scanJob.sJobName.Title(), c.title);
    EXPECT_EQ(desktop.prompts.size(), static_cast<size_t>(c.requestName));
    if (c.requestName) {
      EXPECT_EQ(desktop.prompts[0],
                "Enter the document title that will appear in the Folvex Inbox or Binder for this .scan job.");
    }
  }
  // A new job with the preview on starts with an empty preview.
  UseVirtualScanner("FeederPages=1\n");
  window.chkPreviewer.SetValue(0);
  window.chkRequestName.SetValue(0);
  StartJob();
  ASSERT_NE(window.LEAD1.Image(), nullptr);
  EXPECT_LE(window.LEAD1.Image()->width, window.LEAD1.GetPlace().width / 15);
  EXPECT_FALSE(window.lblPreview.Visible());
  jobs::CancelJob(window);
  bool cleared = false;
  window.LEAD1.Subscribe([&](const Control& c) { cleared = cleared || c.Image() == nullptr; });
  UseVirtualScanner("FeederPages=1\n");
  StartJob();
  EXPECT_TRUE(cleared);
}

TEST_F(ScanJobTest, AFeederJobOnSanesTestBackend) {
  UseSaneTestBackend();
  StartJob({.dpi = 100, .feeder = true});
  // The test backend feeds ten pages a run, then reports an empty feeder.
  ASSERT_EQ(TiffPageCount(ImageTif()), 10);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 10");
  for (int page = 0; page < 10; page += 9) ExpectPageIsDelivered(ImageTif(), page, page + 1);
  EXPECT_EQ(Commands(), kOpen);
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace folvex::test
