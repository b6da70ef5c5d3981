// "Close Scan Job" on real files: each route, the page-count check, the error folder
// and a close that cannot finish.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "diagnostics/ErrorReport.h"
#include "jobs/JobNames.h"
#include "jobs/ScanJob.h"
#include "ocr/OcrState.h"
#include "scanner/library/TwainScannerLibrary.h"
#include "settings/StationFolders.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/pdf/PdfArchiveCheck.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

const char* const kMismatchWarning =
    "Warning - FolvexScan reports that 3 pages were scanned but the final PDF file contains 2 pages. It is "
    "recommended that this job be re-scanned. If the problem persists please consult with your System "
    "Administrator. Note that the scanned files as well as the PDF file in question will saved to an Error folder.";

std::vector<std::string> Names(const fs::path& folder) { return FolderNames(folder.string()); }

class CloseJobTest : public StationTest {
 protected:
  CloseJobTest() {
    platform->SetClock({2026, 12, 16, 9, 30, 0, 0}, true);
    UseVirtualScannerOnly(home.string());
    ports.twain = &scanners;
    scoped = std::make_unique<ScopedPorts>(ports);
    DebugLogInitialize();
    fs::create_directories(temp);
    fs::create_directories(errors);
    fs::create_directories(inbox);
    window.folders.sTempPath = temp.string();
    window.folders.sErrorPath = errors.string();
    window.folders.sTargetPath = inbox.string();
    window.folders.sSendToUser = "Local Inbox";
    window.ocrState.sOCRMode = ocr::OcrMode::Off;
    window.chkOCR.SetValue(1);
    window.chkOCR.SetEnabled(false);
    window.scanJob.nJobNumber = 1;
  }

  // A job of the Off or Remote route as page processing leaves it: image.tif in the
  // job folder, the page counter, the Open state.
  void OpenJob(int pagesInFile, int pagesCounted, const std::string& typedTitle = "") {
    fs::create_directories(JobFolder());
    WriteG4Tiff((JobFolder() / "image.tif").string(), pagesInFile);
    Counted(pagesCounted, typedTitle);
  }
  // A job of the Local route: one file per page.
  void OpenLocalJob(int pages) {
    fs::create_directories(JobFolder());
    WriteG4PageFiles(JobFolder().string(), pages);
    Counted(pages, "");
  }
  void Counted(int pages, const std::string& typedTitle) {
    window.scanJob.nScanPageCount = pages;
    window.TxtPages.SetText("Pages: " + std::to_string(pages));
    window.scanJob.sJobName = jobs::TypedJobName(typedTitle);
    window.chkRequestName.SetValue(typedTitle.empty() ? 0 : 1);
    window.CmdStartJob.SetEnabled(false);
    window.cmbScanTo.SetEnabled(false);
    window.cmdAddPages.SetEnabled(true);
    window.cmdCancelScan.SetEnabled(true);
    window.cmdCloseJob.SetEnabled(true);
    window.form.SetWidth(kWideWidth);
  }
  // Remote OCR ticked on, as start-up and the box leave it: the OCR box still empty.
  void UseRemoteOcr() {
    window.ocrState.sOCRMode = ocr::OcrMode::Remote;
    window.txtOCR.SetText("");
    window.chkOCR_Click();
  }
  // The server's list of remote OCR watch folders, which the Remote route reads again.
  void ListWatchFolder(const fs::path& folder, int pagesWaiting) {
    window.folders.sServerPath = (root / "server").string();
    WriteFile(root / "server/Manager/WatchPath.txt", folder.string() + ";" + std::to_string(pagesWaiting) + "\r\n");
  }
  fs::path JobFolder() const { return temp / ("job" + std::to_string(window.scanJob.nJobNumber)); }
  std::string Log() const { return DebugLogText(); }
  // The PDF delivered into the inbox, checked as a whole document.
  void ExpectPdf(const std::string& name, int pages, const std::string& title) {
    const fs::path pdf = inbox / name;
    ASSERT_TRUE(fs::is_regular_file(pdf)) << name;
    EXPECT_TRUE(PdfChecksOut(pdf.string())) << name;
    EXPECT_EQ(PdfArchiveProblems(pdf.string()), std::vector<std::string>{}) << name;
    EXPECT_EQ(PdfPageCount(pdf.string()), pages) << name;
    EXPECT_EQ(PdfTitle(pdf.string()), title) << name;
  }

  fs::path temp = root / "FolvexTemp/ScanTemp";
  fs::path errors = root / "FolvexTemp/ScanErrors";
  fs::path inbox = root / "server/FilesToArchive/clerk";
  scanner::library::TwainScannerLibrary scanners{desktop};
  std::unique_ptr<ScopedPorts> scoped;
  frmScanner window;
};

TEST_F(CloseJobTest, OffRouteDeliversScanner1ThenScanner2AndReadiesTheWindow) {
  OpenJob(3, 3);
  window.cmdCloseJob_Click();

  ExpectPdf("Scanner-1.pdf", 3, "From Scanner");
  EXPECT_EQ(Names(inbox), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_TRUE(fs::is_empty(temp));  // the job folder and the built PDF are gone
  EXPECT_TRUE(fs::is_empty(errors));
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(window.scanJob.nJobNumber, 2);
  EXPECT_EQ(window.scanJob.nScanPageCount, 0);
  EXPECT_EQ(window.TxtPages.Text(), "Pages: 0");
  EXPECT_EQ(window.lblStatus.Text(), "Current Scanner: " + scanners.TWAIN_DefaultSourceNameVB());
  for (Control* on : {&window.mnuSelScanner, &window.CmdStartJob, &window.mnuPrintEOJ, &window.cmbScanTo})
    EXPECT_TRUE(on->Enabled()) << on->Name();
  for (Control* off : {&window.cmdAddPages, &window.cmdCancelScan, &window.cmdCloseJob})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  EXPECT_EQ(window.form.GetPlace().width, kNarrowWidth);
  EXPECT_EQ(window.form.GetPlace().height, kWindowHeight);
  const std::string log = Log();
  const size_t start = log.find("<CmdCloseJob_Click>  Start.");
  const size_t copy = log.find("<CmdCloseJob_Click>  No OCR.  sOCRMode='Off'   CopyFile.  From:" + temp.string() +
                               "/Scanner-1.pdf   To: " + inbox.string() + "/Scanner-1.pdf");
  const size_t end = log.find("</CmdCloseJob_Click>  End.");
  EXPECT_LT(start, copy);
  EXPECT_LT(copy, end);
  EXPECT_NE(end, std::string::npos);

  OpenJob(2, 2);
  window.cmdCloseJob_Click();
  ExpectPdf("Scanner-2.pdf", 2, "From Scanner");
  EXPECT_EQ(window.scanJob.nJobNumber, 3);
}

TEST_F(CloseJobTest, TypedTitlesNameTheDocumentAndStayOneFileInTheInbox) {
  struct Case {
    std::string typed;
    std::string file;
  };
  for (const Case& c : std::vector<Case>{{"Invoice 42", "Invoice 42.pdf"},
                                         {"../../escape", "___.._escape.pdf"},
                                         {"..", "__.pdf"},
                                         {".", "_.pdf"},
                                         {"a/b\\c", "a_b_c.pdf"},
                                         {"Q3: 50% <draft>", "Q3: 50% <draft>.pdf"}}) {
    OpenJob(1, 1, c.typed);
    window.cmdCloseJob_Click();
    ExpectPdf(c.file, 1, c.typed);
  }
  EXPECT_EQ(Names(root / "server/FilesToArchive"), std::vector<std::string>{"clerk"});
  EXPECT_EQ(Names(inbox).size(), 6u);
  EXPECT_TRUE(fs::is_empty(temp));
}

// A title longer than a file name may be, in letters outside ASCII, into a user folder
// with a space and an accent: the file name is the title cut at a letter, the PDF keeps
// the whole title, and a second job of that title takes the numbered name.
TEST_F(CloseJobTest, ALongTitleIsCutForTheFileNameOnlyAndTheNextTakesANumber) {
  inbox = root /
          "server/FilesToArchive/anna mar\xC3\xAD"
          "a";
  fs::create_directories(inbox);
  window.folders.sTargetPath = inbox.string();
  std::string title;
  while (title.size() < 300)
    title +=
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln ";
  for (int job = 0; job < 2; ++job) {
    OpenJob(1, 1, title);
    window.cmdCloseJob_Click();
  }
  const std::vector<std::string> names = Names(inbox);
  ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
  const std::string& plain = names[1].size() < names[0].size() ? names[1] : names[0];
  const std::string& numbered = names[1].size() < names[0].size() ? names[0] : names[1];
  ASSERT_LE(numbered.size(), 255u);
  // The stem is the title's start, cut where a letter starts, not inside one.
  const size_t stem = plain.size() - 4;
  EXPECT_EQ(plain.substr(stem), ".pdf");
  EXPECT_EQ(title.compare(0, stem, plain, 0, stem), 0) << plain;
  EXPECT_NE(static_cast<unsigned char>(title[stem]) & 0xC0, 0x80) << plain;
  EXPECT_EQ(numbered, plain.substr(0, plain.size() - 4) + "-001.pdf");
  ExpectPdf(plain, 1, title);
  ExpectPdf(numbered, 1, title);
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(CloseJobTest, RequestedNameLeftEmptyTakesTheNextScannerNameAsFileAndTitle) {
  WriteFile(inbox / "Scanner-6.pdf", "waiting");
  OpenJob(1, 1);
  window.chkRequestName.SetValue(1);
  window.cmdCloseJob_Click();
  ExpectPdf("Scanner-7.pdf", 1, "Scanner-7");
  EXPECT_EQ(ReadFile(inbox / "Scanner-6.pdf"), "waiting");
}

TEST_F(CloseJobTest, ATitleAlreadyWaitingInTheInboxIsNotReplaced) {
  WriteFile(inbox / "Report.pdf", "someone's document");
  OpenJob(3, 3, "Report");
  window.cmdCloseJob_Click();
  OpenJob(2, 2, "Report");
  window.cmdCloseJob_Click();

  EXPECT_EQ(ReadFile(inbox / "Report.pdf"), "someone's document");
  ExpectPdf("Report-001.pdf", 3, "Report");
  ExpectPdf("Report-002.pdf", 2, "Report");  // only the second job's pages
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(CloseJobTest, APageCountMismatchDeliversWarnsAndKeepsTheJobInTheNextFreeErrorFolder) {
  window.scanJob.nJobNumber = 5;
  fs::create_directories(errors / "job5");
  fs::create_directories(errors / "job6");
  OpenJob(2, 3);  // a page given up after its retries never reached image.tif
  const std::string pages = ReadFile(JobFolder() / "image.tif");
  window.cmdCloseJob_Click();

  ExpectPdf("Scanner-1.pdf", 2, "From Scanner");
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, kMismatchWarning);
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");
  EXPECT_EQ(desktop.messages[0].style, vbOKOnly);
  EXPECT_EQ(Names(errors / "job7"), (std::vector<std::string>{"TempFile.pdf", "image.tif"}));
  EXPECT_EQ(ReadFile(errors / "job7/image.tif"), pages);
  EXPECT_EQ(PdfPageCount((errors / "job7/TempFile.pdf").string()), 2);
  EXPECT_TRUE(fs::is_empty(errors / "job5"));
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_EQ(window.scanJob.nJobNumber, 6);
  EXPECT_NE(Log().find("</CmdCloseJob_Click>  End."), std::string::npos);
}

// An error folder that cannot take the job (here a file stands in its place) must not
// cost the pages: they stay in the job folder, for the next start to keep.
TEST_F(CloseJobTest, AJobTheErrorFolderCannotTakeStaysInItsJobFolder) {
  fs::remove_all(errors);
  WriteFile(errors, "not a folder");
  OpenJob(2, 3);
  const std::string pages = ReadFile(JobFolder() / "image.tif");
  window.cmdCloseJob_Click();
  ExpectPdf("Scanner-1.pdf", 2, "From Scanner");
  EXPECT_EQ(desktop.messages.at(0).text, kMismatchWarning);
  EXPECT_EQ(ReadFile(temp / "job1/image.tif"), pages);
  EXPECT_NE(Log().find("<MoveToErrorFolder>  The job could not be kept in '" + errors.string() +
                       "': 58 - File already exists. It stays in '" + (temp / "job1").string() + "'."),
            std::string::npos);

  desktop.messages.clear();
  OpenJob(1, 1, "Lost?");
  fs::remove_all(inbox);
  window.cmdCloseJob_Click();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_NE(desktop.messages[0].text.find("The pages of this job could not be copied to " + errors.string() +
                                          " (File already exists). They stay in " + (temp / "job2").string() +
                                          " and are moved there when the program starts again."),
            std::string::npos);
  EXPECT_TRUE(fs::exists(temp / "job2/image.tif"));
  EXPECT_TRUE(desktop.ended);
}

// The working folder's disk runs full while the PDF is built: the close stops there and
// reports the full disk (61), keeping the pages; it copies no PDF that is not there
// (53 - File not found) and reports no follow-on failure.
TEST_F(CloseJobTest, AFullWorkingFolderWhileThePdfIsBuiltStopsTheCloseAsDiskFull) {
  SmallDisk disk(root / "FolvexTemp", 4 << 20);
  FOLVEX_SKIP_WITHOUT(disk);
  fs::create_directories(temp);
  fs::create_directories(errors);
  OpenJob(3, 3, "Quarterly report");
  const std::string pages = ReadFile(JobFolder() / "image.tif");
  disk.Fill();
  window.cmdCloseJob_Click();

  ASSERT_EQ(desktop.messages.size(), 1u);
  const std::string& text = desktop.messages[0].text;
  EXPECT_NE(text.find("The error occurred in subroutine: cmdCloseJob\r\nThe error reported is: 61 - Disk full"),
            std::string::npos)
      << text;
  for (const char* followOn : {"53 - ", "75 - ", "File not found", "access error"})
    EXPECT_EQ(text.find(followOn), std::string::npos) << followOn << " in " << text;
  const std::string log = Log();
  EXPECT_NE(log.find("*** ERROR *** FolvexScan.frmScanner.CmdCloseJob_Click.17: 61 - Disk full"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("53 - File not found"), std::string::npos);
  // The pages are kept whole: in the error folder, or (when it had no room for a copy)
  // in their job folder, for the next start to move; the box says which.
  const bool inErrorFolder = fs::exists(errors / "job1/image.tif");
  const fs::path kept = inErrorFolder ? errors / "job1/image.tif" : JobFolder() / "image.tif";
  EXPECT_EQ(ReadFile(kept), pages);
  EXPECT_NE(text.find((inErrorFolder ? errors / "job1" : JobFolder()).string()), std::string::npos) << text;
  EXPECT_TRUE(fs::is_empty(inbox));
  EXPECT_FALSE(fs::exists(temp / "Quarterly report.pdf"));
  EXPECT_TRUE(desktop.ended);
}

TEST_F(CloseJobTest, LocalOcrRouteWritesTheEndMarkerAndLeavesTheJobFolder) {
  window.ocrState.sOCRMode = ocr::OcrMode::Local;
  window.chkOCR.SetEnabled(true);
  OpenLocalJob(3);
  window.cmdCloseJob_Click();

  EXPECT_EQ(Names(temp / "job1"),
            (std::vector<std::string>{"EndOfJob.000", "image-1.tif", "image-2.tif", "image-3.tif"}));
  EXPECT_EQ(ReadFile(temp / "job1/EndOfJob.000"), "3");
  EXPECT_TRUE(fs::is_empty(inbox));
  EXPECT_TRUE(window.cmbScanTo.Enabled());
  EXPECT_EQ(window.scanJob.nJobNumber, 2);
  EXPECT_NE(Log().find("<CmdCloseJob_Click>  Local OCR.    sOCRMode='Local'   String2File.  nScanPageCount=3, " +
                       (temp / "job1/EndOfJob.000").string()),
            std::string::npos);
}

TEST_F(CloseJobTest, LocalModeWithTheOcrBoxUntickedTakesTheOffRoute) {
  window.ocrState.sOCRMode = ocr::OcrMode::Local;
  window.chkOCR.SetEnabled(true);
  window.chkOCR.SetValue(0);
  OpenJob(2, 2);
  window.cmdCloseJob_Click();
  ExpectPdf("Scanner-1.pdf", 2, "From Scanner");
  EXPECT_TRUE(fs::is_empty(temp));
}

// Records the order in which names appear in a folder.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~FolderWatch() { close(fd_); }
  // "create:<name>" and "moved:<name>" in the order they happened.
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[8192];
    ssize_t got;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + got;) {
        const auto* event = reinterpret_cast<inotify_event*>(p);
        events.push_back(std::string(event->mask & IN_MOVED_TO ? "moved:" : "create:") + event->name);
        p += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

 private:
  int fd_;
};

TEST_F(CloseJobTest, RemoteOcrRouteQueuesTheImageUnderAFreeNameThenTheMarker) {
  UseRemoteOcr();
  window.ocrState.nPagesInQueue = 3;  // as the last look at the list found it
  ListWatchFolder(root / "watch", 7);
  window.folders.sSendToUser = "LOCAL INBOX";  // the signed-in user's own queue
  const fs::path queue = root / "watch" / platform->UserName();
  fs::create_directories(queue);
  OpenJob(3, 3);
  const std::string pages = ReadFile(JobFolder() / "image.tif");
  FolderWatch watch(queue);
  window.cmdCloseJob_Click();

  EXPECT_EQ(ReadFile(queue / "ScannerRemoteOCR.tif"), pages);
  EXPECT_EQ(ReadFile(queue / "message.msg"), "");
  EXPECT_EQ(Names(queue), (std::vector<std::string>{"ScannerRemoteOCR.tif", "message.msg"}));
  // The image appears whole, by a rename, before the marker is created.
  const std::vector<std::string> events = watch.Events();
  const auto moved = std::find(events.begin(), events.end(), "moved:ScannerRemoteOCR.tif");
  const auto marker = std::find(events.begin(), events.end(), "create:message.msg");
  EXPECT_LT(moved, marker);
  EXPECT_EQ(std::find(events.begin(), events.end(), "create:ScannerRemoteOCR.tif"), events.end());
  EXPECT_EQ(window.txtOCR.Text(), "...waiting\r\n7 pages in queue\r\nJob1 sent to Remote OCR\r\n");
  EXPECT_TRUE(window.cmbScanTo.Enabled());
  EXPECT_TRUE(fs::exists(temp / "job1/image.tif"));  // the job folder is left as it was
  EXPECT_NE(Log().find("<CmdCloseJob_Click>  Remote OCR.  sOCRMode='Remote'   CopyFile.  From: " +
                       (temp / "job1/image.tif").string() + "   To: " + (queue / "ScannerRemoteOCR.tif").string()),
            std::string::npos);

  fs::remove(queue / "message.msg");  // the service took the marker, not yet the image
  ListWatchFolder(root / "watch", 10);
  OpenJob(1, 1);
  window.cmdCloseJob_Click();
  EXPECT_EQ(Names(queue),
            (std::vector<std::string>{"ScannerRemoteOCR-001.tif", "ScannerRemoteOCR.tif", "message.msg"}));
  const std::string twoJobs =
      "...waiting\r\n7 pages in queue\r\nJob1 sent to Remote OCR\r\n"
      "...waiting\r\n10 pages in queue\r\nJob2 sent to Remote OCR\r\n";
  EXPECT_EQ(window.txtOCR.Text(), twoJobs);

  // With remote scanning on, its folder takes the job whatever the list says, and the
  // queue length is not shown.
  window.folders.sRemoteScanPath = (root / "remote").string();
  const fs::path remoteQueue = root / "remote" / platform->UserName();
  fs::create_directories(remoteQueue);
  OpenJob(1, 1);
  window.cmdCloseJob_Click();
  EXPECT_EQ(Names(remoteQueue), (std::vector<std::string>{"ScannerRemoteOCR.tif", "message.msg"}));
  EXPECT_EQ(Names(queue),
            (std::vector<std::string>{"ScannerRemoteOCR-001.tif", "ScannerRemoteOCR.tif", "message.msg"}));
  EXPECT_EQ(window.txtOCR.Text(), twoJobs + "...waiting\r\nJob3 sent to Remote OCR\r\n");
}

TEST_F(CloseJobTest, RemoteOcrRouteNamesTheImageAfterTheTypedTitle) {
  UseRemoteOcr();
  ListWatchFolder(root / "watch", 0);
  window.folders.sSendToUser = "Clerk1";
  fs::create_directories(root / "watch/Clerk1");
  OpenJob(1, 1, "Invoice/42");
  window.cmdCloseJob_Click();
  EXPECT_TRUE(fs::is_regular_file(root / "watch/Clerk1/Invoice_42.tif"));
  EXPECT_EQ(window.scanJob.sJobName.Title(), "Invoice/42");
  EXPECT_EQ(window.scanJob.sJobName.PdfFile(), "Invoice_42.pdf");  // the file name is the title's; no PDF on this route
}

// The fatal ending: the paragraph B box, the two log lines, the program ended.
TEST_F(CloseJobTest, AnInboxThatVanishedEndsTheProgramWithTheJobKept) {
  OpenJob(2, 2, "Contract");
  const std::string pages = ReadFile(JobFolder() / "image.tif");
  fs::remove_all(inbox);
  window.cmdCloseJob_Click();

  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "FolvexScan Error");
  EXPECT_NE(desktop.messages[0].text.find("Please close Folvex Scan and re-start this program."), std::string::npos);
  EXPECT_NE(desktop.messages[0].text.find("The error occurred in subroutine: cmdCloseJob\r\n"
                                          "The error reported is: 76 - Path not found"),
            std::string::npos);
  EXPECT_NE(desktop.messages[0].text.find("The pages of this job were kept in " + (errors / "job1").string()),
            std::string::npos);
  EXPECT_EQ(Names(errors / "job1"), (std::vector<std::string>{"TempFile.pdf", "image.tif"}));
  EXPECT_EQ(ReadFile(errors / "job1/image.tif"), pages);
  EXPECT_EQ(PdfTitle((errors / "job1/TempFile.pdf").string()), "Contract");
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(window.Unloaded());
  EXPECT_TRUE(desktop.ended);
  const std::string log = Log();
  const size_t error = log.find("*** ERROR *** FolvexScan.frmScanner.CmdCloseJob_Click.19: 76 - Path not found");
  const size_t shutdown = log.find("<CmdCloseJob_Click>  Shutdown Application.");
  EXPECT_NE(error, std::string::npos);
  EXPECT_LT(error, shutdown);
  EXPECT_NE(shutdown, std::string::npos);
  EXPECT_EQ(log.find("</CmdCloseJob_Click>  End."), std::string::npos);
}

TEST_F(CloseJobTest, AnInboxThatVanishedBeforeTheJobNameEndsThroughGetJobNameWithTheJobKept) {
  OpenJob(2, 2);
  fs::remove_all(inbox);
  window.cmdCloseJob_Click();

  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "FolvexScan Error");
  EXPECT_EQ(desktop.messages[0].text.rfind("There was an error in the FolvexScan Program. Please close Folvex DM", 0),
            0u);
  EXPECT_NE(desktop.messages[0].text.find("The error occurred in subroutine: GetJobName\r\n"
                                          "The error reported is: 76 - Path not found"),
            std::string::npos);
  EXPECT_NE(desktop.messages[0].text.find(errors / "job1"), std::string::npos);
  EXPECT_EQ(Names(errors / "job1"), std::vector<std::string>{"image.tif"});
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(desktop.ended);
}

TEST_F(CloseJobTest, AnUnreachableQueueFolderEndsTheProgramWithTheJobKept) {
  // A remote scan path gone, a watch folder without the user's queue folder, no watch
  // folder at all.
  fs::create_directories(root / "watch");
  const struct {
    std::string remoteScanPath;
    std::string list;
  } cases[] = {{(root / "gone").string(), ""}, {"", (root / "watch").string() + ";0\r\n"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remoteScanPath + c.list);
    WriteFile(root / "server/Manager/WatchPath.txt", c.list);
    desktop.messages.clear();
    desktop.ended = false;
    frmScanner station;
    station.folders.sServerPath = (root / "server").string();
    station.folders.sTempPath = temp.string();
    station.folders.sErrorPath = errors.string();
    station.ocrState.sOCRMode = ocr::OcrMode::Remote;
    station.chkOCR.SetValue(1);
    station.folders.sSendToUser = "Clerk1";
    station.folders.sRemoteScanPath = c.remoteScanPath;
    station.scanJob.nJobNumber = 3;
    station.scanJob.nScanPageCount = 1;
    fs::create_directories(temp / "job3");
    WriteG4Tiff((temp / "job3/image.tif").string(), 1);
    station.cmdCloseJob_Click();

    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find("The error reported is: 76 - Path not found"), std::string::npos);
    EXPECT_TRUE(desktop.ended);
    EXPECT_FALSE(fs::exists(root / "Clerk1"));
    EXPECT_FALSE(fs::exists(root / "watch/Clerk1"));
  }
  EXPECT_EQ(Names(errors), (std::vector<std::string>{"job3", "job4", "job5"}));
  EXPECT_EQ(Names(errors / "job4"), std::vector<std::string>{"image.tif"});
}

}  // namespace
}  // namespace folvex::test
