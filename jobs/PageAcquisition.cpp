// One scanning run: the window into the scanning state, a new job or the open one, the
// scanner set up, then pages one at a time into the acquisition file, each handed to
// page processing before the next is asked for.
#include "jobs/PageAcquisition.h"

#include "base/AppTitle.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "jobs/DiskRoom.h"
#include "jobs/ErrorFolder.h"
#include "jobs/JobRoute.h"
#include "jobs/JobStates.h"
#include "jobs/JobWorkspace.h"
#include "jobs/PageProcessing.h"
#include "jobs/ScanJob.h"
#include "ocr/JobStart.h"
#include "ports/Ports.h"
#include "scanner/ChosenSettings.h"
#include "scanner/PaperSettings.h"
#include "scanner/ScannerSelection.h"
#include "scanner/ScannerState.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

// The run stopped before page pagesInJob + 1 was saved (what says why, as a sentence):
// the pages before it stay in the job, and the user learns which page to feed again
// and what to do first (remedy, without its end).
void TellPageToFeedAgain(int32_t pagesInJob, const std::string& what, const std::string& remedy) {
  const std::string page = std::to_string(pagesInJob + 1);
  std::string text = what + "\r\n";
  if (pagesInJob == 0)
    text += remedy + ", put the pages back in the feeder and start the scan job again.";
  else
    text += "The " + std::to_string(pagesInJob) + " page(s) scanned before it are kept. " + remedy + ", put page " +
            page + " and the pages after it back in the feeder, then press \"Add Pages\" (or \"Close Scan Job\" to " +
            "finish the job with the pages kept).";
  Ports().desktop->MsgBox(text, vbOKOnly + vbExclamation, base::kAppTitle);
}

// "Cancel Scan" pressed during the run that just ended: the timer asks the usual
// question now, unless the run left no job to cancel.
void AskCancelPressedDuringTheRun(frmScanner& window) {
  if (window.scanJob.bCancelAfterRun && window.cmdCloseJob.Enabled()) window.scanJob.bCancelRequested = true;
  window.scanJob.bCancelAfterRun = false;
}

std::string StoppedAtPage(int32_t pagesInJob) {
  return "The scanner stopped at page " + std::to_string(pagesInJob + 1) + " of the scan job: ";
}

// A description as the end of a sentence: one full stop.
std::string AsSentenceEnd(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text + ".";
}

}  // namespace

void jobs::Scan(frmScanner& w) {
  ScannerLibrary& twain = *Ports().twain;
  Desktop& desktop = *Ports().desktop;
  const std::string acquisitionFile = AcquisitionFile(w);
  diagnostics::Step step;
  try {
    step(1);
    ocr::PrepareOcrJob(w, w.scanJob.bAddPages);  // a new job with text recognition on
    step(2);
    w.scanJob.bCancelAfterRun = false;
    ShowJobState(w, JobState::Scanning);
    step(3);
    if (!w.scanJob.bAddPages) {
      w.scanJob.bCancelRequested = false;
      w.scanJob.nScanPageCount = 0;
      jobs::CreateJobFolder(w);  // the next free job folder
      jobs::FixJobRoute(w);
      ocr::WriteJobTicket(w, JobFolder(w), false, w.scanJob.sJobName.Title());  // with text recognition on
    }
    step(4);
    scanner::CheckTwainSource();
    step(5);
    if (twain.TWAIN_HasFeeder()) {
      if (twain.TWAIN_IsFeederSelected()) {
        w.cmbFeeder.SetText("Scan from SheetFeeder");
      } else if (twain.TWAIN_IsFeederLoaded()) {
        twain.TWAIN_SelectFeeder(1);
        w.cmbFeeder.SetText("Scan from SheetFeeder");
      }
    } else {
      w.cmbFeeder.SetText("Scan from Default Source");
    }
    step(6);
    desktop.DoEvents();
    step(7);
    scanner::SendChosenSettings(w);
    step(8);
    twain.TWAIN_ResetImageLayout();
    step(9);
    if (base::EqualsIgnoreCase(w.cmbColor.Text(), "Scan in Color"))
      twain.TWAIN_SetTiffCompression(TWPT_RGB, kTiffJpeg);
    else
      twain.TWAIN_SetTiffCompression(TWPT_BW, kTiffGroup4);
    step(10);
    Pause(0.1f);
    step(11);
    twain.TWAIN_SetHideUI(scanner::ScansWithOptions(w.scannerState) ? 0 : 1);
    step(12);
    twain.TWAIN_SetMultiTransfer(1);
    twain.TWAIN_SetStopOnEmpty(-1);
    scanner::SetPaperSize(w);

    for (;;) {
      step(131);
      desktop.DoEvents();
      if (w.Unloaded()) return;              // the window was closed meanwhile
      if (w.scanJob.bCancelAfterRun) break;  // "Cancel Scan" pressed: no further sheet is asked for
      w.lblPreview.SetVisible(true);
      step(132);
      diagnostics::LogEntry(15, "<Scan>  Scanning.  OutputFile='" + acquisitionFile + "'");
      step(133);
      const auto delivered = static_cast<int16_t>(twain.TWAIN_AcquireToFilename(0, acquisitionFile));
      step(134);
      desktop.DoEvents();
      if (w.Unloaded()) return;
      step(135);
      if (delivered < 0) {
        if (const std::string problem = twain.LastPaperProblem(); !problem.empty())
          TellPageToFeedAgain(w.scanJob.nScanPageCount,
                              StoppedAtPage(w.scanJob.nScanPageCount) + AsSentenceEnd(problem), "Clear the scanner");
        Pause(0.5f);
        break;
      }
      step(136);
      jobs::ProcessPage(w, acquisitionFile);
      if (w.Unloaded()) return;  // the page failed in a way that ends the program
      step(137);
      w.lblPreview.SetVisible(false);
      step(138);
      if (twain.TWAIN_IsDone()) break;
    }

    step(14);
    twain.TWAIN_SetMultiTransfer(0);
    twain.TWAIN_CloseSource();
    jobs::OnEndTransfers(w);
    twain.TWAIN_CloseSource();
    AskCancelPressedDuringTheRun(w);
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    // The scanner library and the imaging control report a page they could not write as
    // their own failure: a full disk where the page was going is told as what it is.
    const bool diskFull =
        error.number == base::kErrDiskFull ||
        (error.number == base::kErrComponent &&
         jobs::NoRoomLeft(w.folders.sTempPath, 2 * jobs::FileBytes(acquisitionFile), acquisitionFile));
    if (diskFull || error.number == base::kErrComponent) {
      // The scanner (or another component) failed, or the page found no room: the run
      // ends in order, as after a jam. The pages saved before it stay in the job, which
      // stays open for "Add Pages" or "Close Scan Job"; a new job without pages is
      // discarded, and the next "Start Scan Job" starts afresh.
      diagnostics::IgnoringFailure(
          [&] { diagnostics::LogWindowError("Scan", step.line, error.number, error.description); });
      diagnostics::IgnoringFailure([&] { twain.TWAIN_SetMultiTransfer(0); });
      diagnostics::IgnoringFailure([&] { twain.TWAIN_CloseSource(); });
      const int32_t pagesKept = w.scanJob.nScanPageCount;
      jobs::OnEndTransfers(w);
      diagnostics::IgnoringFailure([&] {
        if (diskFull)
          TellPageToFeedAgain(pagesKept,
                              "Page " + std::to_string(pagesKept + 1) +
                                  " of the scan job could not be saved: there is no room left on the disk that "
                                  "holds " +
                                  w.folders.sTempPath + " (61 - Disk full).",
                              "Make room on that disk");
        else if (pagesKept > 0)
          TellPageToFeedAgain(pagesKept, StoppedAtPage(pagesKept) + AsSentenceEnd(error.description),
                              "Check that the scanner is on and connected");
        else
          desktop.MsgBox(
              "The scanning operation failed. The scan job was either cancelled "
              "or there was an error with the scanner.",
              vbOKOnly, base::kAppTitle);
      });
      AskCancelPressedDuringTheRun(w);  // after the box, not over it
      return;
    }
    // The program ends: the pages saved so far go to the error folder, and the box says
    // where.
    std::string kept;
    if (w.scanJob.nScanPageCount > 0) diagnostics::IgnoringFailure([&] { kept = KeepJobOfFailedClose(w, "", "Scan"); });
    diagnostics::IgnoringFailure([&] {
      diagnostics::ShowFatalErrorBox(
          diagnostics::FatalParagraph::A, "cmdStartJob",
          std::to_string(error.number) + " - " + error.description + " (" + std::to_string(step.line) + ")" + kept);
    });
    if (error.number == base::kErrPermissionDenied)
      diagnostics::IgnoringFailure(
          [&] { desktop.MsgBox("TempPath = " + w.folders.sTempPath, vbOKOnly + vbCritical, "Error 70"); });
    diagnostics::IgnoringFailure([&] { twain.TWAIN_CloseSource(); });
    w.Unload();
  }
}

}  // namespace folvex
