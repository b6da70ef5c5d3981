// One scanning run: the window into the scanning state, a new job or the open one, the
// scanner set up, then pages one at a time into the acquisition file, each handed to
// page processing before the next is asked for.
#include "base/AppTitle.h"
#include "base/Ports.h"
#include "base/Text.h"
#include "base/window/frmScanner.h"
#include "diagnostics/Reported.h"
#include "jobs/JobStates.h"
#include "jobs/JobWorkspace.h"
#include "settings/TextFiles.h"

namespace folvex {

namespace {

// A jam, an open cover or a double feed ended the run: the pages before it stay in the
// job, and the user learns which page to feed again.
void TellPageToFeedAgain(int32_t pagesInJob, const std::string& problem) {
  const std::string page = std::to_string(pagesInJob + 1);
  std::string text = "The scanner stopped at page " + page + " of the scan job: " + problem + ".\r\n";
  if (pagesInJob == 0)
    text += "Clear the scanner, put the pages back in the feeder and start the scan job again.";
  else
    text += "The " + std::to_string(pagesInJob) + " page(s) scanned before it are kept. Clear the scanner, put page " +
            page + " and the pages after it back in the feeder, then press \"Add Pages\".";
  Ports().desktop->MsgBox(text, vbOKOnly + vbExclamation, kAppTitle);
}

}  // namespace

void frmScanner::Scan() {
  ScannerLibrary& twain = *Ports().twain;
  Desktop& desktop = *Ports().desktop;
  Step step;
  try {
    step(1);
    if (TextRecognitionOn(*this) && !bAddPages) PrepareOcrJob();
    step(2);
    ShowJobState(*this, JobState::Scanning);
    step(3);
    if (!bAddPages) {
      bCancelRequested = false;
      nScanPageCount = 0;
      jobs::CreateJobFolder(*this);  // the next free job folder
      if (TextRecognitionOn(*this)) WriteJobTicket(JobFolder(*this));
    }
    step(4);
    CheckTwainSource();
    step(5);
    if (twain.TWAIN_HasFeeder()) {
      if (twain.TWAIN_IsFeederSelected()) {
        cmbFeeder.SetText("Scan from SheetFeeder");
      } else if (twain.TWAIN_IsFeederLoaded()) {
        twain.TWAIN_SelectFeeder(1);
        cmbFeeder.SetText("Scan from SheetFeeder");
      }
    } else {
      cmbFeeder.SetText("Scan from Default Source");
    }
    step(6);
    desktop.DoEvents();
    step(7);
    cmbDuplex_Click();
    cmbColor_Click();
    ButtonClick_Resolution(false);
    step(8);
    twain.TWAIN_ResetImageLayout();
    step(9);
    if (EqualsIgnoreCase(cmbColor.Text(), "Scan in Color"))
      twain.TWAIN_SetTiffCompression(TWPT_RGB, kTiffJpeg);
    else
      twain.TWAIN_SetTiffCompression(TWPT_BW, kTiffGroup4);
    step(10);
    Pause(0.1f);
    step(11);
    if (!bHasControllableUI) bScanWithOptions = true;
    twain.TWAIN_SetHideUI(bScanWithOptions ? 0 : 1);
    step(12);
    twain.TWAIN_SetMultiTransfer(1);
    twain.TWAIN_SetStopOnEmpty(-1);
    SetPaperSize();

    const std::string acquisitionFile = AcquisitionFile(*this);
    for (;;) {
      step(131);
      desktop.DoEvents();
      if (Unloaded()) return;  // the window was closed meanwhile
      lblPreview.SetVisible(true);
      step(132);
      LogEntry(15, "<Scan>  Scanning.  OutputFile='" + acquisitionFile + "'");
      step(133);
      const auto delivered = static_cast<int16_t>(twain.TWAIN_AcquireToFilename(0, acquisitionFile));
      step(134);
      desktop.DoEvents();
      if (Unloaded()) return;
      step(135);
      if (delivered < 0) {
        if (const std::string problem = twain.LastPaperProblem(); !problem.empty())
          TellPageToFeedAgain(nScanPageCount, problem);
        Pause(0.5f);
        break;
      }
      step(136);
      ProcessPage(acquisitionFile);
      if (Unloaded()) return;  // the page failed in a way that ends the program
      step(137);
      lblPreview.SetVisible(false);
      step(138);
      if (twain.TWAIN_IsDone()) break;
    }

    step(14);
    twain.TWAIN_SetMultiTransfer(0);
    twain.TWAIN_CloseSource();
    OnEndTransfers();
    twain.TWAIN_CloseSource();
  } catch (...) {
    const ErrorReport error = DescribeCurrentException();
    if (error.number == kErrComponent) {
      // The scanner (or another component) failed: the run ends in order and the job is
      // discarded, its earlier pages with it; the next "Start Scan Job" starts afresh.
      IgnoringFailure([&] {
        CmdStartJob.SetEnabled(true);
        mnuSelScanner.SetEnabled(true);
        mnuPrintEOJ.SetEnabled(true);
        cmbScanTo.SetEnabled(true);
        cmdCancelScan.SetEnabled(false);
      });
      IgnoringFailure([&] {
        if (Ports().fs->FolderExists(JobFolder(*this))) Ports().fs->DeleteFolder(JobFolder(*this));
      });
      bAddPages = false;
      IgnoringFailure([&] { twain.TWAIN_CloseSource(); });
      IgnoringFailure([&] {
        desktop.MsgBox(
            "The scanning operation failed. The scan job was either cancelled "
            "or there was an error with the scanner.",
            vbOKOnly, kAppTitle);
      });
      return;
    }
    IgnoringFailure([&] {
      ShowFatalErrorBox(FatalParagraph::A, "cmdStartJob",
                        std::to_string(error.number) + " - " + error.description + " (" +
                            std::to_string(step.line) + ")");
    });
    if (error.number == kErrPermissionDenied)
      IgnoringFailure([&] { desktop.MsgBox("TempPath = " + sTempPath, vbOKOnly + vbCritical, "Error 70"); });
    IgnoringFailure([&] { twain.TWAIN_CloseSource(); });
    Unload();
  }
}

}  // namespace folvex
