// The OCR side of a job start: the job ticket, and the scan work folder cleared when
// no local OCR program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/StationError.h"
#include "jobs/JobNames.h"
#include "jobs/ScanJob.h"
#include "ocr/JobStart.h"
#include "ocr/JobTicket.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/OcrState.h"
#include "settings/StationFolders.h"
#include "tests/ocr/OcrTestSupport.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using JobStartTest = OcrTest;

// Each case sets the rotate, trim and request-name boxes, the user folder, language and title,
// writes a ticket into its own folder under scanTemp, and compares Jobfile.dat with the expected
// semicolon-joined fields: rotate flag, user, language, trim flag, FromScan, then the title only
// while chkRequestName is ticked. With both trim boxes ticked the fourth field is AutoTrimON while
// chkAutoTrim is enabled, and TrimToSizeON once it is disabled.
TEST_F(JobStartTest, TheTicketCarriesTheOptionsOfTheJob) {
  struct Case {
    const char* what;
    bool rotate, autoTrim, autoTrimEnabled, trimToSize, requestName;
    const char* user;
    const char* language;
    const char* title;
    std::string ticket;
  };
  // Expected user of the LOCAL INBOX case, read from the platform before the loop changes the
  // form.
  const std::string me = platform->UserName();
  const Case cases[] = {
      {"title asked for", true, false, true, false, true, "Clerk1", "English", "Invoice 42",
       "AutoRotateON;Clerk1;English;AutoTrimOFF;FromScan;Invoice 42"},
      {"title asked for but none typed", false, false, true, false, true, "Clerk1", "French", "",
       "AutoRotateOFF;Clerk1;French;AutoTrimOFF;FromScan;"},
      {"no title asked for", true, false, true, false, false, "Clerk1", "English", "Old title",
       "AutoRotateON;Clerk1;English;AutoTrimOFF;FromScan"},
      {"both trims, legal trim enabled", true, true, true, true, false, "Clerk1", "English", "",
       "AutoRotateON;Clerk1;English;AutoTrimON;FromScan"},
      {"both trims, legal trim disabled", true, true, false, true, false, "Clerk1", "English", "",
       "AutoRotateON;Clerk1;English;TrimToSizeON;FromScan"},
      {"the local inbox stands for the signed-in user", true, false, true, false, false, "LOCAL INBOX", "English", "",
       "AutoRotateON;" + me + ";English;AutoTrimOFF;FromScan"},
  };
  // Remote mode with recognition on, so every case gets a ticket.
  SetOcrState(ocr::OcrMode::Remote, true);
  // Counter for job1, job2 and so on, so no case can read a Jobfile.dat left by an earlier one.
  int job = 0;
  for (const Case& c : cases) {
    form.chkAutoRotate.SetValue(c.rotate ? 1 : 0);
    form.chkAutoTrim.SetValue(c.autoTrim ? 1 : 0);
    form.chkAutoTrim.SetEnabled(c.autoTrimEnabled);
    form.chkTrimToSize.SetValue(c.trimToSize ? 1 : 0);
    form.chkRequestName.SetValue(c.requestName ? 1 : 0);
    form.folders.sSendToUser = c.user;
    form.ocrState.sOCRLanguage = c.language;
    // An empty typed title still adds the field when a title is asked for, so the expected ticket
    // ends in a bare ';'.
    form.scanJob.sJobName = jobs::TypedJobName(c.title);
    const fs::path folder = fs::path(scanTemp) / ("job" + std::to_string(++job));
    fs::create_directories(folder);

    // bAddPages is passed as the fixture leaves it; the next test shows a true value writes no
    // ticket.
    ocr::WriteJobTicket(form, folder.string(), form.scanJob.bAddPages, form.scanJob.sJobName.Title());
    EXPECT_EQ(ReadFile(folder / "Jobfile.dat"), c.ticket) << c.what;
  }
  // The LOCAL INBOX case runs last, so after the loop sSendToUser holds the platform user name:
  // WriteJobTicket rewrites the form as well as the file.
  EXPECT_EQ(form.folders.sSendToUser, me) << "the replacement is kept";
}

// Local mode with recognition off writes nothing and leaves the inbox text in sSendToUser
// unreplaced; local OCR on with bAddPages true also writes nothing.
TEST_F(JobStartTest, NoTicketWhileTextRecognitionIsOffOrForAddedPages) {
  const fs::path folder = fs::path(scanTemp) / "job1";
  fs::create_directories(folder);
  form.folders.sSendToUser = "Local Inbox";
  SetOcrState(ocr::OcrMode::Local, false);
  ocr::WriteJobTicket(form, folder.string(), form.scanJob.bAddPages, form.scanJob.sJobName.Title());
  EXPECT_EQ(form.folders.sSendToUser, "Local Inbox");

  SetLocalOcrOn();
  form.scanJob.bAddPages = true;
  ocr::WriteJobTicket(form, folder.string(), form.scanJob.bAddPages, form.scanJob.sJobName.Title());
  // Both calls share the folder, so this one check covers both.
  EXPECT_FALSE(fs::exists(folder / "Jobfile.dat"));
}

// Each case puts ';' or a line break into the user folder or the title; TicketRefusal must name
// the field, quoting the value where the case gives one, and WriteJobTicket must then write no
// file, since such a character would add or shift a ticket field.
TEST_F(JobStartTest, NoValueMayAddOrShiftATicketField) {
  struct Case {
    const char* what;
    const char* user;
    const char* title;
    const char* named;  // what the refusal names
  };
  const Case cases[] = {
      {"user folder with ;", "Smith; j", "Invoice", "user folder \"Smith; j\""},
      {"user folder with a line break", "Smith\nJ", "Invoice", "user folder"},
      {"title with ;", "Clerk1", "Invoice; 42", "document title \"Invoice; 42\""},
      {"title with CR LF", "Clerk1", "Invoice\r\n42", "document title"},
  };
  SetOcrState(ocr::OcrMode::Remote, true);
  // Ticked so the title is part of the ticket and is checked too.
  form.chkRequestName.SetValue(1);
  int job = 0;
  for (const Case& c : cases) {
    form.folders.sSendToUser = c.user;
    form.scanJob.sJobName = jobs::TypedJobName(c.title);
    // An empty string means the ticket may be written; anything else is the message naming the bad
    // value.
    const std::string refusal = ocr::TicketRefusal(form, form.scanJob.sJobName.Title());
    EXPECT_NE(refusal.find(c.named), std::string::npos) << c.what << ": " << refusal;
    const fs::path folder = fs::path(scanTemp) / ("job" + std::to_string(++job));
    fs::create_directories(folder);
    ocr::WriteJobTicket(form, folder.string(), form.scanJob.bAddPages, form.scanJob.sJobName.Title());
    EXPECT_FALSE(fs::exists(folder / "Jobfile.dat")) << c.what << ": no ticket rather than a shifted one";
  }
  // A title is carried only when it is asked for.
  form.chkRequestName.SetValue(0);
  // The title left by the last case holds CR LF and the user is Clerk1, yet the refusal is empty
  // once no title is asked for.
  EXPECT_EQ(ocr::TicketRefusal(form, form.scanJob.sJobName.Title()), "");
  form.folders.sSendToUser = "Smith; j";
  SetOcrState(ocr::OcrMode::Local, false);
  // A user folder with ';' is not refused either while recognition is off.
  EXPECT_EQ(ocr::TicketRefusal(form, form.scanJob.sJobName.Title()), "") << "no ticket without text recognition";
}

// Without a running local OCR program a job start removes only what is kept elsewhere or
// was given up; a job closed for the local OCR program waits for it in either mode, and
// the pages of a job that never left the station stay.
TEST_F(JobStartTest, AJobStartWithoutLocalOcrProgramRemovesOnlyFinishedJobs) {
  // A closed job: ticket, page and EndOfJob.000. It waits for the local OCR program and must stay
  // byte for byte in both modes.
  const std::map<std::string, std::string> closed = {
      {"job2/Jobfile.dat", "t"}, {"job2/image-1.tif", "page"}, {"job2/EndOfJob.000", "1"}};
  // The same layout is checked in Remote and in Local mode; no program is launched in either pass,
  // so the clearing runs each time.
  for (const bool local : {false, true}) {
    SCOPED_TRACE(local ? "Local" : "Remote");
    // Cleared first so each pass sees only the files written below.
    fs::remove_all(scanTemp);
    // A job with a page but no marker file is kept.
    WriteFile(fs::path(scanTemp) / "job1/image.tif", "pages the error folder could not take");
    for (const auto& [name, content] : closed) WriteFile(fs::path(scanTemp) / name, content);
    // Cancelled, queued, delivered, and ticket-only jobs, plus the top-level Temp.TIF, are all
    // expected gone.
    WriteFile(fs::path(scanTemp) / "job3/CancelJob.000", "");
    WriteFile(fs::path(scanTemp) / "job4/image.tif", "queued");
    WriteFile(fs::path(scanTemp) / "job4/Queued.000", "1");
    WriteFile(fs::path(scanTemp) / "job5/image.tif", "delivered");
    WriteFile(fs::path(scanTemp) / "job5/Delivered.000", "1");
    WriteFile(fs::path(scanTemp) / "job6/Jobfile.dat", "no page yet");
    WriteFile(fs::path(scanTemp) / "Temp.TIF", "last acquisition");
    // The message file and the OCR text box are both expected emptied.
    WriteFile(work + "/MessageSC.txt", "Job 1 done");
    if (local)
      SetLocalOcrOn();
    else
      SetOcrState(ocr::OcrMode::Remote, true);
    form.txtOCR.SetText("Job1 sent to Remote OCR\r\n");

    ocr::PrepareOcrJob(form, form.scanJob.bAddPages);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scanTemp)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Sorted names, so the comparison does not depend on directory order.
    EXPECT_EQ(left, (std::vector<std::string>{"job1", "job2"}));
    EXPECT_EQ(ReadFile(fs::path(scanTemp) / "job1/image.tif"), "pages the error folder could not take");
    for (const auto& [name, content] : closed) EXPECT_EQ(ReadFile(fs::path(scanTemp) / name), content) << name;
    EXPECT_FALSE(fs::exists(work + "/MessageSC.txt"));
    EXPECT_EQ(form.txtOCR.Text(), "");
  }
}

// With bAddPages true nothing is cleared even in Remote mode; then, with the program launched and
// seen running, PrepareOcrJob keeps the job and MessageSC.txt though bAddPages is false.
TEST_F(JobStartTest, NothingIsClearedForAddedPagesOrWhileTheLocalOcrProgramRuns) {
  WriteFile(fs::path(scanTemp) / "job1/image-1.tif", "page of the open job");
  WriteFile(work + "/MessageSC.txt", "Working");
  SetOcrState(ocr::OcrMode::Remote, true);
  form.scanJob.bAddPages = true;
  ocr::PrepareOcrJob(form, form.scanJob.bAddPages);
  EXPECT_TRUE(fs::exists(fs::path(scanTemp) / "job1/image-1.tif"));

  form.scanJob.bAddPages = false;
  InstallStandIn();
  SetLocalOcrOn();
  ocr::LaunchLocalOcr(form, false);
  // Waits for the started process before PrepareOcrJob, so the job start finds the program
  // running.
  ASSERT_EQ(WaitForStandIns(1).size(), 1u);
  ocr::PrepareOcrJob(form, form.scanJob.bAddPages);
  EXPECT_TRUE(fs::exists(fs::path(scanTemp) / "job1/image-1.tif"));
  EXPECT_TRUE(fs::exists(work + "/MessageSC.txt"));
}

// A cancelled job that cannot be deleted is logged and left: the job start goes on.
TEST_F(JobStartTest, ALeftoverThatCannotBeDeletedDoesNotStopTheJobStart) {
  // Captures the log so the message about the folder left behind can be checked.
  StartLog();
  const std::string locked = WriteFile(fs::path(scanTemp) / "job1/image.tif", "page");
  WriteFile(fs::path(scanTemp) / "job1/CancelJob.000", "");
  fs::permissions(locked, fs::perms::owner_read);
  SetOcrState(ocr::OcrMode::Remote, true);
  // 0 from ErrorNumberOf means the call raised no station error and the job start carried on past
  // the failed removal.
  EXPECT_EQ(ErrorNumberOf([&] { ocr::PrepareOcrJob(form, form.scanJob.bAddPages); }), 0);
  EXPECT_TRUE(fs::exists(locked));
  // The log names the job folder rather than the locked file, and says later jobs take the next
  // free folder.
  EXPECT_NE(LogText().find("<Scan>  '" + (fs::path(scanTemp) / "job1").string() +
                           "' could not be removed (70 - Permission denied); it is left, and new jobs take "
                           "the next free job folder."),
            std::string::npos);
}

}  // namespace
}  // namespace folvex::test
