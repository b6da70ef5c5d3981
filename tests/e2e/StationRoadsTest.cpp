// The station end to end through its real window (offscreen): start-up, a job with Add
// Pages and Close into the picked user's inbox, a cancelled job, the title prompt, the
// Local and Remote OCR routes, a jam recovered with Add Pages and a restart. Each test
// checks what a person at the station would: the texts the window shows, the files that
// land, the log.
#include <signal.h>
#include <tiffio.h>

#include <QAbstractButton>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <map>

#include "jobs/ScanJob.h"
#include "tests/e2e/EndToEndTest.h"
#include "tests/scanner/ScannerTestSupport.h"

#ifndef FOLVEX_STANDIN_OCR
#error "FOLVEX_STANDIN_OCR names the built stand-in OCR program"
#endif

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;

// SANE reads its configuration once a process: only its test backend is configured.
const auto* const kSaneConfig =
    ::testing::AddGlobalTestEnvironment(new test::SaneConfigEnvironment(test::SaneTestBackendFiles()));

int TiffPages(const fs::path& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return 0;
  const int pages = TIFFNumberOfDirectories(tiff);
  TIFFClose(tiff);
  return pages;
}


struct Source {
  const char* name;
  const char* label;  // for the test's name
  int pagesPerRun;
};

void PrintTo(const Source& source, std::ostream* out) { *out << source.label; }

class StationBySource : public EndToEndTest, public ::testing::WithParamInterface<Source> {
 protected:
  StationBySource() { UseSource(GetParam().name); }
};

TEST_P(StationBySource, StartsReadyToScanWithTheUsersListed) {
  StationDriver& s = Launch();

  EXPECT_EQ(s.Text("lblStatus"), std::string("Current Scanner: ") + GetParam().name);
  EXPECT_EQ(JobCommands(), kReady);
  EXPECT_EQ(s.Text("cmbScanTo"), "Local Inbox");
  std::vector<std::string> users = s.Entries("cmbScanTo");
  std::sort(users.begin() + 1, users.end());  // the folder listing's order
  EXPECT_EQ(users, (std::vector<std::string>{"Local Inbox", "ALICE", "BOB"}));
  EXPECT_EQ(s.Text("TxtPages"), "Pages: 0");
  EXPECT_EQ(s.Text("lblOCR"), "Text Recognition is Off");
  EXPECT_EQ(s.Text("cmbResolution"), "300 dpi Resolution");
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
  EXPECT_TRUE(Contains(Log(), "<Form_Load>")) << Log();
}

TEST_P(StationBySource, AJobWithAddPagesLandsAsOnePdfInThePickedInbox) {
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen) << s.Text("lblStatus");
  EXPECT_EQ(s.Text("lblStatus"), kEmptyScanner);
  // The virtual scanner's feeder holds three sheets; the test backend's flatbed one.
  const int perRun = s.Model().scanJob.nScanPageCount;
  ASSERT_EQ(perRun, GetParam().pagesPerRun);
  EXPECT_EQ(s.Text("TxtPages"), "Pages: " + std::to_string(perRun));

  s.Click("cmdAddPages");
  EXPECT_EQ(s.Text("TxtPages"), "Pages: " + std::to_string(2 * perRun));
  s.Click("cmdCloseJob");

  EXPECT_EQ(JobCommands(), kReady);
  EXPECT_EQ(s.Text("TxtPages"), "Pages: 0");
  EXPECT_EQ(s.Text("lblStatus"), std::string("Current Scanner: ") + GetParam().name);
  ASSERT_EQ(PdfsIn(Inbox("Alice")), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_TRUE(PdfsIn(Inbox("Bob")).empty());
  const fs::path pdf = Inbox("Alice") / "Scanner-1.pdf";
  const auto info = PdfInfo(pdf);
  EXPECT_EQ(info.count("Pages") ? info.at("Pages") : "", std::to_string(2 * perRun));
  EXPECT_EQ(info.count("Title") ? info.at("Title") : "", "From Scanner");
  EXPECT_TRUE(Contains(Output("qpdf --check '" + pdf.string() + "' 2>&1"), "No syntax or stream encoding errors"));
  EXPECT_FALSE(fs::exists(Working() / "ScanTemp/job1"));
  EXPECT_TRUE(Contains(Log(), "<CmdCloseJob_Click>  No OCR.  sOCRMode='Off'")) << Log();
  EXPECT_TRUE(Contains(Log(), "To: " + pdf.string())) << Log();
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(Sources, StationBySource,
                         ::testing::Values(Source{kVirtualScanner, "VirtualScanner", 3},
                                           Source{kSaneTestDevice, "SaneTestBackend", 1}),
                         [](const auto& info) { return std::string(info.param.label); });

using StationRoads = EndToEndTest;

// The OCR programs a test installed run in sessions of their own: none may outlive the
// test. Each wrote "started <pid>" into its journal.
struct EndOcrPrograms {
  fs::path journal;
  ~EndOcrPrograms() {
    std::ifstream lines(journal);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("started ", 0) == 0) kill(std::stoi(line.substr(8)), SIGKILL);
  }
};

TEST_F(StationRoads, ACancelledJobDeliversNothingAndTheNextJobStartsAfresh) {
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Answer("Are you sure that you want to cancel the current scan job?", "Yes");
  s.Click("cmdCancelScan");  // the one-second timer asks

  ASSERT_TRUE(s.WaitUntil([&] { return JobCommands() == kReady; })) << s.Text("lblStatus");
  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_EQ(s.Boxes()[0].title, "Folvex Scanner");
  EXPECT_EQ(s.Boxes()[0].answer, "Yes");
  EXPECT_EQ(s.Text("TxtPages"), "Pages: 0");
  EXPECT_EQ(s.Text("lblStatus"), "Current Scanner: Folvex Virtual Scanner");
  EXPECT_TRUE(PdfsIn(Inbox("Alice")).empty());
  // Without text recognition no OCR side takes the job: it is removed at once.
  EXPECT_FALSE(fs::exists(Working() / "ScanTemp/job1"));

  s.Click("CmdStartJob");
  EXPECT_TRUE(fs::exists(Working() / "ScanTemp/job2/image.tif"));
  s.Click("cmdCloseJob");
  ASSERT_EQ(PdfsIn(Inbox("Alice")), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_EQ(PdfInfo(Inbox("Alice") / "Scanner-1.pdf")["Pages"], "3");
}

// "Cancel Scan" pressed while the feeder runs stops it after the page being scanned; the
// pages scanned are kept and the usual question comes. No keeps the job open with them.
class CancelDuringAFeed : public StationBySource {};

TEST_P(CancelDuringAFeed, StopsTheFeedKeepsThePagesAndAsks) {
  // The virtual scanner's feeder holds twenty sheets here; the test backend's ten.
  UseSource(GetParam().name, "FeederPages=20\n");
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "ALICE");
  s.Choose("cmbFeeder", "Scan from SheetFeeder");
  s.Choose("cmbResolution", "100 dpi Resolution");
  s.Answer("Are you sure that you want to cancel the current scan job?", "No");
  // Pressed once the first page is in, while the run goes on.
  QTimer presser;
  bool pressed = false;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    if (pressed || s.Model().scanJob.nScanPageCount < 1 || s.Enabled("cmdAddPages")) return;
    pressed = true;
    s.Click("cmdCancelScan");
  });
  presser.start(1);
  s.Click("CmdStartJob");
  presser.stop();
  ASSERT_TRUE(pressed);
  const int kept = s.Model().scanJob.nScanPageCount;
  EXPECT_GE(kept, 1);
  EXPECT_LE(kept, 3);
  EXPECT_LT(kept, GetParam().pagesPerRun);
  ASSERT_TRUE(s.WaitUntil([&] { return !s.Boxes().empty(); })) << "no question came";
  EXPECT_EQ(s.Boxes()[0].answer, "No");
  EXPECT_EQ(JobCommands(), kOpen);
  EXPECT_EQ(s.Text("TxtPages"), "Pages: " + std::to_string(kept));
  s.Click("cmdCloseJob");
  ASSERT_EQ(PdfsIn(Inbox("Alice")), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_EQ(PdfInfo(Inbox("Alice") / "Scanner-1.pdf")["Pages"], std::to_string(kept));
  EXPECT_EQ(s.Boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sources, CancelDuringAFeed,
                         ::testing::Values(Source{kVirtualScanner, "VirtualScanner", 20},
                                           Source{kSaneTestDevice, "SaneTestBackend", 10}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StationRoads, TheTitleTypedAtTheStartNamesAndTitlesThePdf) {
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "BOB");
  s.Click("chkRequestName");
  ASSERT_TRUE(qobject_cast<QAbstractButton*>(&s.WidgetOf("chkRequestName"))->isChecked());
  s.Answer("Enter the document title", "OK", "Invoice 42 März");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Click("cmdCloseJob");

  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_EQ(s.Boxes()[0].title, "Enter Document Title");
  EXPECT_EQ(s.Boxes()[0].text,
            "Enter the document title that will appear in the Folvex Inbox or Binder for this .scan job.");
  ASSERT_EQ(PdfsIn(Inbox("Bob")), std::vector<std::string>{"Invoice 42 März.pdf"});
  const auto info = PdfInfo(Inbox("Bob") / "Invoice 42 März.pdf");
  EXPECT_EQ(info.at("Title"), "Invoice 42 März");
  EXPECT_EQ(info.at("Pages"), "3");
}

TEST_F(StationRoads, TheLocalRouteHandsTheJobToTheLocalOcrProgram) {
  fs::copy_file(FOLVEX_STANDIN_OCR, programFolder / "FolvexOcr.exe");
  WriteFile(programFolder / "RTK.dll", "");
  const fs::path journal = programFolder / "FolvexOcr.journal";
  const EndOcrPrograms endStandIns{journal};

  StationDriver& s = Launch();
  EXPECT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Local");
  ASSERT_TRUE(s.WaitUntil([&] { return Contains(ReadFile(journal), "started "); }))
      << "the OCR program was not started";
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  EXPECT_TRUE(fs::exists(Working() / "ScanTemp/job1/image-3.tif"));
  s.Click("cmdCloseJob");

  EXPECT_EQ(JobCommands(), kReady);
  EXPECT_TRUE(s.WaitForText("txtOCR", "Job 1: 3 page(s) recognised.")) << s.Text("txtOCR");
  EXPECT_TRUE(Contains(ReadFile(journal), "job1 ok pages=3 ticket=AutoRotateON;Alice;English;AutoTrimOFF;FromScan"))
      << ReadFile(journal);
  EXPECT_TRUE(Contains(Log(), "<CmdCloseJob_Click>  Local OCR.    sOCRMode='Local'")) << Log();
  EXPECT_EQ(s.Text("lblMessage"), "Handed to OCR for ALICE");
  EXPECT_TRUE(PdfsIn(Inbox("Alice")).empty());  // the OCR program delivers, not the station

  ExitStation();
  // Without the station's marker the OCR program ends by itself.
  EXPECT_TRUE(s.WaitUntil([&] { return Contains(ReadFile(journal), "ended: Run.000 gone"); }, 10s))
      << ReadFile(journal);
}

TEST_F(StationRoads, TheRemoteRouteQueuesThePagesInTheUsersWatchFolder) {
  const fs::path watch = root / "watch";
  fs::create_directories(watch / "Alice");
  WriteFile(server / "Manager/WatchPath.txt", watch.string() + ";0\r\n");

  StationDriver& s = Launch();
  EXPECT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Remote");
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Click("cmdCloseJob");

  EXPECT_EQ(JobCommands(), kReady);
  EXPECT_EQ(TiffPages(watch / "Alice/ScannerRemoteOCR.tif"), 3);
  EXPECT_TRUE(fs::exists(watch / "Alice/message.msg"));
  EXPECT_TRUE(Contains(s.Text("txtOCR"), "...waiting\n0 pages in queue\nJob1 sent to Remote OCR\n"))
      << s.Text("txtOCR");
  EXPECT_TRUE(PdfsIn(Inbox("Alice")).empty());
  EXPECT_TRUE(Contains(Log(), "<CmdCloseJob_Click>  Remote OCR.  sOCRMode='Remote'")) << Log();
  EXPECT_EQ(s.Text("lblMessage"), "Handed to OCR for ALICE");

  // The service takes the job: the window says it has been queued.
  fs::remove(watch / "Alice/message.msg");
  EXPECT_TRUE(s.WaitForText("txtOCR", "Job has been queued")) << s.Text("txtOCR");
}

TEST_F(StationRoads, AJamMidBatchKeepsThePagesBeforeItAndAddPagesCompletesTheJob) {
  UseSource(kVirtualScanner, "FeederPages=5\nErrorAtPage=3\nErrorKind=Jam\n");
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "ALICE");
  s.Answer("Paper jam", "OK");
  s.Click("CmdStartJob");

  ASSERT_EQ(JobCommands(), kOpen);
  EXPECT_EQ(s.Text("TxtPages"), "Pages: 2");
  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_TRUE(Contains(s.Boxes()[0].text, "stopped at page 3 of the scan job")) << s.Boxes()[0].text;
  EXPECT_EQ(s.Boxes()[0].answer, "OK");

  UseSource(kVirtualScanner, "FeederPages=3\n");  // the jam cleared, pages 3 to 5 fed again
  s.Click("cmdAddPages");
  EXPECT_EQ(s.Text("TxtPages"), "Pages: 5");
  s.Click("cmdCloseJob");
  ASSERT_EQ(PdfsIn(Inbox("Alice")), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_EQ(PdfInfo(Inbox("Alice") / "Scanner-1.pdf")["Pages"], "5");
  EXPECT_EQ(s.Boxes().size(), 1u);
}

// The scanner fails at page 2 of an "Add Pages" run after a three-page first run (an I/O
// error; a scanner that goes away): the job keeps its four pages, stays open and closes
// into the inbox whole.
TEST_F(StationRoads, AScannerFailureInAddPagesKeepsTheJobsPagesAndTheJobStillCloses) {
  StationDriver& s = Launch();
  s.Choose("cmbScanTo", "ALICE");
  size_t job = 0;
  for (const std::string kind : {"IOError", "DeviceGone"}) {
    SCOPED_TRACE(kind);
    ++job;
    UseSource(kVirtualScanner, "FeederPages=3\n");
    s.Click("CmdStartJob");
    ASSERT_EQ(s.Text("TxtPages"), "Pages: 3");
    UseSource(kVirtualScanner, "FeederPages=3\nErrorAtPage=2\nErrorKind=" + kind + "\n");
    s.Answer("stopped at page 5", "OK");
    s.Click("cmdAddPages");

    EXPECT_EQ(JobCommands(), kOpen);
    EXPECT_EQ(s.Text("lblStatus"), kEmptyScanner);
    EXPECT_EQ(s.Text("TxtPages"), "Pages: 4");
    EXPECT_EQ(TiffPages(Working() / "ScanTemp" / ("job" + std::to_string(job)) / "image.tif"), 4);
    ASSERT_EQ(s.Boxes().size(), job) << Log();
    EXPECT_TRUE(Contains(s.Boxes().back().text, "The 4 page(s) scanned before it are kept.")) << s.Boxes().back().text;
    EXPECT_EQ(s.Boxes().back().answer, "OK");

    s.Click("cmdCloseJob");
    EXPECT_EQ(JobCommands(), kReady);
    EXPECT_EQ(PdfInfo(Inbox("Alice") / ("Scanner-" + std::to_string(job) + ".pdf"))["Pages"], "4");
    EXPECT_FALSE(s.Ended());
  }
  EXPECT_EQ(s.Boxes().size(), 2u);  // no page-count warning
}

TEST_F(StationRoads, ARestartKeepsTheSettingsChosenInTheWindow) {
  StationDriver& first = Launch();
  first.Choose("cmbColor", "Scan in Color");
  first.Choose("cmbPaper", "Paper Size: A4");
  first.Click("chkRequestName");
  EXPECT_EQ(first.Text("cmbResolution"), "200 dpi Resolution");  // colour scans at 200 dpi
  ExitStation();
  const std::string settings = ReadFile(Working() / "Settings.ini");
  for (const char* line : {"RequestName=1\r\n", "Color=2\r\n", "Resolution=200\r\n"})
    EXPECT_TRUE(Contains(settings, line)) << line << " in " << settings;

  StationDriver& second = Launch();
  EXPECT_EQ(second.Text("cmbColor"), "Scan in Color");
  EXPECT_EQ(second.Text("cmbPaper"), "Paper Size: A4");
  EXPECT_EQ(second.Text("cmbResolution"), "200 dpi Resolution");
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(&second.WidgetOf("chkRequestName"))->isChecked());
  EXPECT_TRUE(second.Boxes().empty()) << second.Boxes()[0].text;
}

// A local OCR program that takes no job (an ordinary shell script beside RTK.dll): the
// jobs closed for it wait in the scan work folder, pages and markers, across restarts,
// and the next job takes a folder of its own.
TEST_F(StationRoads, JobsClosedForTheLocalOcrProgramWaitForItAcrossRestarts) {
  const fs::path journal = programFolder / "FolvexOcr.journal";
  WriteFile(programFolder / "FolvexOcr.exe",
            "#!/bin/sh\necho \"started $$\" >> \"$(dirname \"$0\")/FolvexOcr.journal\"\nexec sleep 120\n");
  fs::permissions(programFolder / "FolvexOcr.exe", fs::perms::owner_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  WriteFile(programFolder / "RTK.dll", "");
  const EndOcrPrograms endOcrPrograms{journal};
  const fs::path temp = Working() / "ScanTemp";

  StationDriver* s = &Launch();
  ASSERT_EQ(s->Text("lblOCR"), "Text Recognition is ON/Local");
  ASSERT_TRUE(s->WaitUntil([&] { return Contains(ReadFile(journal), "started "); }))
      << "the OCR program was not started";
  for (const char* user : {"ALICE", "BOB"}) {
    s->Choose("cmbScanTo", user);
    s->Click("CmdStartJob");
    ASSERT_EQ(JobCommands(), kOpen);
    s->Click("cmdCloseJob");
    ASSERT_EQ(JobCommands(), kReady);
  }
  std::map<std::string, std::string> closed;  // every file of the two jobs, and its content
  for (const char* job : {"job1", "job2"})
    for (const auto& entry : fs::directory_iterator(temp / job))
      closed[entry.path().lexically_relative(temp).string()] = ReadFile(entry.path());
  ASSERT_EQ(closed.size(), 10u);  // ticket, three pages and end marker each
  EXPECT_EQ(closed["job1/EndOfJob.000"], "3");
  EXPECT_EQ(closed["job2/Jobfile.dat"], "AutoRotateON;Bob;English;AutoTrimOFF;FromScan");

  for (int restart = 1; restart <= 2; ++restart) {
    ExitStation();
    s = &Launch();
    for (const auto& [file, content] : closed)
      EXPECT_EQ(ReadFile(temp / file), content) << file << " after restart " << restart;
  }
  EXPECT_TRUE(fs::is_empty(Working() / "ScanErrors"));

  s->Choose("cmbScanTo", "ALICE");
  s->Click("CmdStartJob");
  ASSERT_FALSE(s->Ended());
  ASSERT_EQ(JobCommands(), kOpen);
  EXPECT_TRUE(fs::exists(temp / "job3/image-3.tif"));
  s->Click("cmdCloseJob");
  EXPECT_FALSE(s->Ended());
  EXPECT_EQ(JobCommands(), kReady);
  EXPECT_EQ(ReadFile(temp / "job3/EndOfJob.000"), "3");
  for (const auto& [file, content] : closed) EXPECT_EQ(ReadFile(temp / file), content) << file;
  EXPECT_TRUE(s->Boxes().empty()) << s->Boxes()[0].text;
}

}  // namespace
}  // namespace folvex::e2e
