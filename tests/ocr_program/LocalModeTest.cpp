// Local mode on real files: a working folder as the station leaves it (ScanTemp with job
// folders, serverpath.txt, Run.000) and a server with users' inboxes.
#include "ocr_program/LocalMode.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "OcrProgramTest.h"
#include "handoff/Delivery.h"
#include "handoff/DocumentNames.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

// A long user folder with letters outside ASCII, as an office names them.
const std::string kLongUser =
    "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m-\xC5\x81ukasz of the accounts department, Riverside office";
// The text of every page made by the page-count overload of Job; HasWords checks the delivered
// PDFs for these lines.
const std::vector<std::string> kLines = {"Quarterly report of the front office", "Seven boxes were archived"};

class LocalModeTest : public OcrProgramTest {
 protected:
  // Folder names with spaces make every path the program builds carry spaces; three inboxes exist,
  // one of them the long user's.
  void SetUp() override {
    OcrProgramTest::SetUp();
    work_ = root_ / "home data" / "FolvexTemp";
    server_ = root_ / "dm server";
    fs::create_directories(work_ / "ScanTemp");
    fs::create_directories(server_ / "FilesToArchive" / "Alice");
    fs::create_directories(server_ / "FilesToArchive" / "Front Desk");
    fs::create_directories(server_ / "FilesToArchive" / kLongUser);
    // serverpath.txt names the server root with a CRLF ending; Run.000 starts empty, stays empty
    // while every job goes well, and ends the running programs when removed.
    WriteText(work_ / "serverpath.txt", server_.string() + "\r\n");
    WriteText(work_ / "Run.000", "");
  }

  fs::path Inbox(const std::string& user) const { return server_ / "FilesToArchive" / user; }

  // A job folder as the station leaves it at the close: ticket, pages, marker last.
  fs::path Job(int number, const std::string& ticket, int pages, const std::string& endOfJob) {
    // Gives a job pages copies of one page of kLines.
    return Job(number, ticket, std::vector<TextPage>(pages, TextPage{kLines}), endOfJob);
  }
  // Writes the ticket, then image-1.tif onward, and EndOfJob.000 only when endOfJob is not empty;
  // with it empty the job stays open, as ACancelledJobGoesWithoutADocumentAndAnOpenJobWaits uses.
  fs::path Job(int number, const std::string& ticket, const std::vector<TextPage>& pages, const std::string& endOfJob) {
    const fs::path job = work_ / "ScanTemp" / ("job" + std::to_string(number));
    fs::create_directories(job);
    WriteText(job / "Jobfile.dat", ticket);
    for (size_t page = 1; page <= pages.size(); ++page)
      WriteTextPage((job / ("image-" + std::to_string(page) + ".tif")).string(), pages[page - 1]);
    if (!endOfJob.empty()) WriteText(job / "EndOfJob.000", endOfJob);
    return job;
  }

  fs::path work_;
  fs::path server_;
};

// An existing Scanner-7.pdf makes the next untitled document Scanner-8.pdf.
TEST_F(LocalModeTest, AClosedJobLandsAsOneSearchablePdfAndItsFolderGoes) {
  WriteText(Inbox("Front Desk") / "Scanner-7.pdf", "an older document");
  // Ticket fields, split on ';': auto-rotate, user, language, auto-trim, source and an optional
  // sixth title; "front desk" here is delivered to the inbox "Front Desk".
  Job(3, "AutoRotateON;front desk;English;AutoTrimOFF;FromScan", 2, "2");
  // The title holds '/', which the file name must turn into '_' while the PDF title keeps it.
  Job(4, "AutoRotateOFF;Alice;English;AutoTrimON;FromScan;Rapport d'\xC3\xA9t\xC3\xA9 / 2026", 1, "1");
  Job(5, "AutoRotateOFF;" + kLongUser + ";English;AutoTrimOFF;FromScan", 1, "1");

  LocalMode local(work_.string());
  // Three closed jobs are taken in one call.
  EXPECT_EQ(local.TakeWaitingJobs(), 3);
  EXPECT_TRUE(fs::exists(Inbox(kLongUser) / "Scanner-1.pdf")) << ::testing::PrintToString(EntriesOf(Inbox(kLongUser)));

  // Untitled: the next Scanner-<n> of the inbox, found in any letter case.
  const fs::path untitled = Inbox("Front Desk") / "Scanner-8.pdf";
  ASSERT_TRUE(fs::exists(untitled));
  // qpdf --check exits with 0 only for a PDF whose structure it accepts.
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(untitled.string())).status, 0);
  EXPECT_NE(PdfInfo(untitled.string()).find("Pages: 2"), std::string::npos);
  EXPECT_TRUE(HasWords(PdfWords(untitled.string()), kLines));
  // Titled: the title as a file name, and as the PDF's title as typed.
  const fs::path titled = Inbox("Alice") / "Rapport d'\xC3\xA9t\xC3\xA9 _ 2026.pdf";
  ASSERT_TRUE(fs::exists(titled)) << ::testing::PrintToString(EntriesOf(Inbox("Alice")));
  EXPECT_NE(PdfInfo(titled.string()).find("Title: Rapport d'\xC3\xA9t\xC3\xA9 / 2026"), std::string::npos);

  // Every delivered job's folder is removed from ScanTemp.
  EXPECT_TRUE(EntriesOf(work_ / "ScanTemp").empty());
  EXPECT_FALSE(fs::exists(work_ / "ScanErrors"));
  // Run.000 stays empty while every job goes well; a failed job writes ",Error in Batch" into it.
  EXPECT_EQ(FileText(work_ / "Run.000"), "");
  const std::string status = FileText(work_ / "MessageSC.txt");
  EXPECT_NE(status.find("job3: Scanner-8.pdf (2 pages) delivered to Front Desk.\r\n"), std::string::npos) << status;
  EXPECT_NE(status.find("job4: "), std::string::npos) << status;
}

// A stack of seven sheets with two separator sheets: the station's own and one printed
// otherwise, fed upside down. A page that quotes the phrase in a sentence stays a page.
TEST_F(LocalModeTest, SeparatorSheetsCutAJobIntoDocumentsNamedAsTheStationNamesThem) {
  // A separator not printed by the station: another font and size, lower on the page, and turned
  // two quarter turns, upside down.
  TextPage otherSeparator{{"END OF SCAN JOB"}};
  otherSeparator.font = "DejaVu Sans";
  otherSeparator.points = 28;
  otherSeparator.topInches = 1.5;
  otherSeparator.quarterTurns = 2;
  // This page holds the separator phrase inside a sentence and must stay a page of the second
  // document.
  const std::vector<std::string> quoting = {"Each stack ends with END OF SCAN JOB sheets", "printed by the station"};
  // An empty entry marks a station separator, so sheets 0 and 1, 3 and 4, and 6 form three
  // documents of 2, 2 and 1 pages, five pages in all.
  const std::vector<std::vector<std::string>> text = {{"Invoice from the harbour office"},
                                                      {"Second page of the harbour invoice"},
                                                      {},
                                                      {"Receipt for seven garden chairs"},
                                                      quoting,
                                                      {},
                                                      {"Letter about the winter schedule"}};
  std::vector<TextPage> sheets;
  for (const auto& lines : text) sheets.push_back(lines.empty() ? StationSeparatorSheet() : TextPage{lines});
  // Sheet 5 becomes the other separator, so each kind cuts the stack once.
  sheets[5] = otherSeparator;
  Job(3, "AutoRotateON;Alice;English;AutoTrimOFF;FromScan;Invoice 42", sheets, "7");
  // Untitled, with empty runs (a separator first, two in a row, one last); and a job of
  // separator sheets only.
  const TextPage sep = StationSeparatorSheet();
  // Separator first, two in a row and one last: the empty runs give no document, leaving two
  // one-page documents.
  Job(4, "AutoRotateOFF;Front Desk;English;AutoTrimOFF;FromScan",
      {sep, TextPage{kLines}, sep, sep, TextPage{kLines}, sep}, "6");
  // A job of one separator sheet gives no document at all.
  Job(5, "AutoRotateOFF;Front Desk;English;AutoTrimOFF;FromScan", {sep}, "1");

  LocalMode local(work_.string());
  EXPECT_EQ(local.TakeWaitingJobs(), 3);

  // The first document takes the title alone and later ones take -001 and -002; the list is in
  // byte order, where '-' sorts before '.'.
  ASSERT_EQ(EntriesOf(Inbox("Alice")),
            (std::vector<std::string>{"Invoice 42-001.pdf", "Invoice 42-002.pdf", "Invoice 42.pdf"}));
  const auto pdf = [&](const std::string& name) { return (Inbox("Alice") / name).string(); };
  EXPECT_NE(PdfInfo(pdf("Invoice 42.pdf")).find("Pages: 2"), std::string::npos);
  EXPECT_TRUE(HasWords(PdfWords(pdf("Invoice 42.pdf")), {text[0][0], text[1][0]}));
  EXPECT_NE(PdfInfo(pdf("Invoice 42-001.pdf")).find("Pages: 2"), std::string::npos);
  EXPECT_TRUE(HasWords(PdfWords(pdf("Invoice 42-001.pdf")), {text[3][0], quoting[0], quoting[1]}));
  EXPECT_NE(PdfInfo(pdf("Invoice 42-002.pdf")).find("Pages: 1"), std::string::npos);
  EXPECT_TRUE(HasWords(PdfWords(pdf("Invoice 42-002.pdf")), {text[6][0]}));
  // Untitled documents of job 4 take Scanner-1 and Scanner-2; job 5 adds none.
  EXPECT_EQ(EntriesOf(Inbox("Front Desk")), (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf"}));
  for (const std::string& name : EntriesOf(Inbox("Front Desk")))
    EXPECT_NE(PdfInfo((Inbox("Front Desk") / name).string()).find("Pages: 1"), std::string::npos) << name;

  EXPECT_TRUE(EntriesOf(work_ / "ScanTemp").empty());
  EXPECT_FALSE(fs::exists(work_ / "ScanErrors"));
  const std::string status = FileText(work_ / "MessageSC.txt");
  // Counts cover documents and pages, separators excluded: three documents of five pages for job
  // 3.
  EXPECT_NE(status.find("job3: 3 documents (5 pages) delivered to Alice.\r\n"), std::string::npos) << status;
  EXPECT_NE(status.find("job4: 2 documents (2 pages) delivered to Front Desk.\r\n"), std::string::npos) << status;
  EXPECT_NE(status.find("job5: no document: the job holds only separator sheets."), std::string::npos) << status;
}

// An inbox that takes the first document and refuses the next: the job is kept whole,
// the note names what was delivered, and the job taken again delivers only the rest.
TEST_F(LocalModeTest, AJobThatFailsHalfwayIsKeptAndARetryDeliversOnlyTheRest) {
  const TextPage sep = StationSeparatorSheet();
  // The job is written with the marker "2", then the marker is replaced with "3", the number of
  // its sheets, separator included.
  Job(6, "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan;Minutes", {TextPage{kLines}, sep, TextPage{kLines}}, "2");
  WriteText(work_ / "ScanTemp" / "job6" / "EndOfJob.000", "3");
  // "Minutes-001.pdf" cannot be made: a folder of that name stands in the way of the
  // second document and of every later number.
  for (int n = 1; n <= 999; ++n) fs::create_directories(Inbox("Alice") / handoff::NumberedName("Minutes", n, "pdf"));

  LocalMode local(work_.string());
  // A job that fails is still counted as taken.
  EXPECT_EQ(local.TakeWaitingJobs(), 1);
  const fs::path kept = work_ / "ScanErrors" / "job6";
  const std::string note = FileText(kept / "OcrError.txt");
  EXPECT_NE(note.find("document 2 of 2 cannot be delivered"), std::string::npos) << note;
  // The note names what reached the inbox, so a retry can leave it out.
  EXPECT_NE(note.find("already delivered, not delivered again: Minutes.pdf"), std::string::npos) << note;
  EXPECT_TRUE(fs::exists(Inbox("Alice") / "Minutes.pdf"));

  // The administrator clears the way and puts the job back.
  for (int n = 1; n <= 999; ++n) fs::remove(Inbox("Alice") / handoff::NumberedName("Minutes", n, "pdf"));
  fs::remove(kept / "OcrError.txt");
  fs::rename(kept, work_ / "ScanTemp" / "job6");
  EXPECT_EQ(local.TakeWaitingJobs(), 1);
  // Exactly two entries: Minutes.pdf is not delivered again, and only the second document arrives,
  // as Minutes-001.pdf.
  EXPECT_EQ(EntriesOf(Inbox("Alice")), (std::vector<std::string>{"Minutes-001.pdf", "Minutes.pdf"}));
  EXPECT_NE(FileText(work_ / "MessageSC.txt").find("job6: 2 documents (2 pages) delivered to Alice."),
            std::string::npos);
}

TEST_F(LocalModeTest, ACancelledJobGoesWithoutADocumentAndAnOpenJobWaits) {
  // No EndOfJob.000 for either job; CancelJob.000 marks job 5 as cancelled.
  const fs::path cancelled = Job(5, "AutoRotateON;Alice;English;AutoTrimOFF;FromScan", 1, "");
  WriteText(cancelled / "CancelJob.000", "");
  const fs::path open = Job(6, "AutoRotateON;Alice;English;AutoTrimOFF;FromScan", 1, "");

  LocalMode local(work_.string());
  // Only the cancelled job is taken; the open one waits for its marker.
  EXPECT_EQ(local.TakeWaitingJobs(), 1);
  EXPECT_FALSE(fs::exists(cancelled));
  EXPECT_TRUE(fs::exists(open / "image-1.tif"));
  EXPECT_TRUE(EntriesOf(Inbox("Alice")).empty());
  EXPECT_NE(FileText(work_ / "MessageSC.txt").find("job5 was cancelled"), std::string::npos);
}

// A server named as the Windows server writes it, mapped by [PathMap] of the user's
// Setup.ini to where the share is mounted, as the station maps it.
TEST_F(LocalModeTest, AWindowsServerPathIsMappedByTheUsersPathMap) {
  const fs::path config = root_ / "config home";
  const fs::path mount = root_ / "mnt" / "scans share";
  fs::create_directories(mount / "DM" / "FilesToArchive" / "front desk");
  fs::create_directories(config / "FolvexScan");
  // [PathMap] maps \\DocServer\Scans to the mount; serverpath.txt names it in lower case with \DM
  // after it, and delivery is expected under mount/DM.
  WriteText(config / "FolvexScan" / "Setup.ini", "[PathMap]\r\n\\\\DocServer\\Scans=" + mount.string() + "\r\n");
  WriteText(work_ / "serverpath.txt", "\\\\docserver\\scans\\DM\r\n");
  Job(8, "AutoRotateOFF;Front Desk;English;AutoTrimOFF;FromScan", 1, "1");

  // Set only around the take, so the [PathMap] of this config is read and no later test sees it.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  LocalMode local(work_.string());
  const int taken = local.TakeWaitingJobs();
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(taken, 1);
  // The ticket's "Front Desk" is delivered to the inbox "front desk".
  EXPECT_EQ(EntriesOf(mount / "DM" / "FilesToArchive" / "front desk"), std::vector<std::string>{"Scanner-1.pdf"})
      << FileText(work_ / "MessageSC.txt");
  EXPECT_FALSE(fs::exists(work_ / "ScanErrors"));
}

// One broken job: its ticket, page count and end marker, a damage made after writing, and the text
// the error note must hold.
struct BadJob {
  const char* name;
  std::string ticket;
  int pages;
  std::string endOfJob;
  std::string damage;  // "page2": image-2.tif damaged; "no ticket"; "no page1"
  std::string why;     // in the error note
};

// Runs the test once for each BadJob of the INSTANTIATE_TEST_SUITE_P below.
class LocalModeBadInput : public LocalModeTest, public ::testing::WithParamInterface<BadJob> {};

TEST_P(LocalModeBadInput, MovesTheWholeJobToTheErrorFolderSayingWhyAndDeliversNothing) {
  const BadJob& bad = GetParam();
  const fs::path job = Job(9, bad.ticket, bad.pages, bad.endOfJob);
  // Changes every seventh byte of image-2.tif, leaving its first and last 200 bytes as written.
  if (bad.damage == "page2") {
    std::string bytes = FileText(job / "image-2.tif");
    for (size_t i = 200; i < bytes.size() - 200; i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    WriteText(job / "image-2.tif", bytes);
  }
  if (bad.damage == "no ticket") fs::remove(job / "Jobfile.dat");
  if (bad.damage == "no page1") fs::remove(job / "image-1.tif");
  // Another job kept before under this number: the job takes the next free one.
  fs::create_directories(work_ / "ScanErrors" / "job9");

  LocalMode local(work_.string());
  EXPECT_EQ(local.TakeWaitingJobs(), 1);

  const fs::path kept = work_ / "ScanErrors" / "job10";
  const std::string note = FileText(kept / "OcrError.txt");
  EXPECT_NE(note.find("job9: "), std::string::npos) << note;
  EXPECT_NE(note.find(bad.why), std::string::npos) << note;
  // The note ends with CRLF.
  EXPECT_EQ(note.substr(note.size() - 2), "\r\n");
  // Every page that existed is checked in the kept folder; when page 1 was removed the check
  // starts at page 2.
  for (int page = bad.damage == "no page1" ? 2 : 1; page <= bad.pages; ++page)
    EXPECT_TRUE(fs::exists(kept / ("image-" + std::to_string(page) + ".tif"))) << "page " << page << " lost";
  EXPECT_EQ(FileText(work_ / "Run.000"), ",Error in Batch");
  // The status file repeats the reason after "Error in job9: ".
  EXPECT_NE(FileText(work_ / "MessageSC.txt").find("Error in job9: " + bad.why), std::string::npos);
  EXPECT_TRUE(EntriesOf(work_ / "ScanTemp").empty());
  // The kept folder holds no Document.pdf, and neither inbox holds any file.
  EXPECT_FALSE(fs::exists(kept / "Document.pdf"));
  for (const char* user : {"Alice", "Front Desk"}) EXPECT_TRUE(EntriesOf(Inbox(user)).empty()) << user;
}

// Each case is named by its name field, so a failure reads as, for example,
// Jobs/LocalModeBadInput.EmptyJob.
INSTANTIATE_TEST_SUITE_P(
    Jobs, LocalModeBadInput,
    ::testing::Values(BadJob{"DamagedPage", "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 2, "2", "page2",
                             "page 2 (image-2.tif) cannot be read: "},
                      BadJob{"DamagedPageMidJob", "AutoRotateON;Alice;English;AutoTrimOFF;FromScan", 5, "5", "page2",
                             "page 2 (image-2.tif) cannot be read: "},
                      BadJob{"EmptyJob", "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 0, "0", "",
                             "the job holds no pages"},
                      BadJob{"MissingPage", "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 2, "2", "no page1",
                             "page 1 of 2 is missing (image-1.tif)"},
                      BadJob{"TicketWithFieldsMissing", "AutoRotateOFF;Alice;English", 1, "1", "",
                             "the job ticket has 3 of its 5 fields"},
                      BadJob{"TicketWithoutUser", "AutoRotateOFF;;English;AutoTrimOFF;FromScan", 1, "1", "",
                             "the job ticket names no user"},
                      BadJob{"TicketInAnotherLanguage", "AutoRotateOFF;Alice;German;AutoTrimOFF;FromScan", 1, "1", "",
                             "the job ticket names the language 'German'"},
                      BadJob{"NoTicket", "", 1, "1", "no ticket", "the job has no readable job ticket Jobfile.dat"},
                      BadJob{"UserWithoutInbox", "AutoRotateOFF;bob;English;AutoTrimOFF;FromScan", 1, "1", "",
                             "the user 'bob' has no inbox folder in "}),
    [](const ::testing::TestParamInfo<BadJob>& info) { return std::string(info.param.name); });

TEST_F(LocalModeTest, AFullInboxDiskKeepsTheJobWholeAndLeavesNothingHalfInTheInbox) {
  // A disk of 64 KiB mounted at Alice's inbox; the test is skipped where one cannot be made, and
  // Fill leaves no room for a PDF.
  test::SmallDisk disk(Inbox("Alice"), 64 * 1024);
  FOLVEX_SKIP_WITHOUT(disk);
  disk.Fill();
  Job(2, "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 1, "1");

  LocalMode local(work_.string());
  EXPECT_EQ(local.TakeWaitingJobs(), 1);

  EXPECT_TRUE(fs::exists(work_ / "ScanErrors" / "job2" / "image-1.tif"));
  EXPECT_NE(FileText(work_ / "ScanErrors" / "job2" / "OcrError.txt").find("Disk full"), std::string::npos);
  // Neither a finished .pdf nor a partial .part file may remain in the inbox.
  for (const std::string& name : EntriesOf(Inbox("Alice"))) EXPECT_EQ(name.find(".pdf"), std::string::npos) << name;
  for (const std::string& name : EntriesOf(Inbox("Alice"))) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(LocalModeTest, AJobLeftTakenByAKilledProgramIsTakenOverOnceAndALiveOnesIsNot) {
  // A process that has ended: its pid runs no more.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  // Claim names built as another run of this program on this host would leave them: job12 claimed
  // by the ended child, job13 by this test's parent, which is running.
  const fs::path killed = work_ / "ScanTemp" / ("job12.ocr-" + handoff::HostTag() + "-" + std::to_string(child));
  fs::rename(Job(12, "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 1, "1"), killed);
  const fs::path alive = work_ / "ScanTemp" / ("job13.ocr-" + handoff::HostTag() + "-" + std::to_string(getppid()));
  fs::rename(Job(13, "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 1, "1"), alive);

  LocalMode local(work_.string());
  // Only job 12 is taken over; the second call finds nothing, as job 12 is gone and job 13 is
  // still claimed.
  EXPECT_EQ(local.TakeWaitingJobs(), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(alive / "image-1.tif"));
  EXPECT_EQ(local.TakeWaitingJobs(), 0);
}

// Two copies of the program started on one working folder (the station restarted it
// while the first still ran): every job is delivered exactly once, and both end when the
// station's Run.000 goes.
TEST_F(LocalModeTest, TwoProgramsOnOneWorkingFolderTakeEachJobOnce) {
  constexpr int kJobs = 4;
  for (int job = 1; job <= kJobs; ++job) Job(job, "AutoRotateOFF;Alice;English;AutoTrimOFF;FromScan", 1, "1");
  std::vector<pid_t> programs;
  for (int copy = 0; copy < 2; ++copy)
    programs.push_back(StartOcrProgram("FolvexOcr.exe", {}, {"XDG_DATA_HOME=" + (root_ / "home data").string()}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Polls every 100 ms until ScanTemp is empty or 120 seconds pass.
  while (!EntriesOf(work_ / "ScanTemp").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Removing Run.000 is the station's signal that ends both programs.
  fs::remove(work_ / "Run.000");
  for (const pid_t pid : programs) EXPECT_TRUE(EndedWell(pid));
  const std::vector<std::string> delivered = EntriesOf(Inbox("Alice"));
  // Four jobs give exactly Scanner-1 to Scanner-4; a job delivered twice would add a fifth name.
  EXPECT_EQ(delivered, (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf", "Scanner-3.pdf", "Scanner-4.pdf"}));
  EXPECT_FALSE(fs::exists(work_ / "ScanErrors"));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
