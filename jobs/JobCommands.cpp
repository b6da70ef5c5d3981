// The job commands: "Start Scan Job", "Add Pages", "Cancel Scan", and the cancel itself
// once the user has confirmed it.
#include "jobs/JobCommands.h"

#include "base/AppTitle.h"
#include "diagnostics/Reported.h"
#include "handoff/JobMarkers.h"
#include "jobs/JobNames.h"
#include "jobs/JobRoute.h"
#include "jobs/JobStates.h"
#include "jobs/JobWorkspace.h"
#include "jobs/MessageLine.h"
#include "jobs/PageAcquisition.h"
#include "jobs/ScanJob.h"
#include "ocr/JobTicket.h"
#include "ocr/StatusPolling.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {
// TWAIN state 3: no source open, so no run is under way.
constexpr int kNoSourceOpen = 3;
}  // namespace

void frmScanner::CmdStartJob_Click() {
  diagnostics::RunReported("CmdStartJob_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(15, "<CmdStartJob_Click>  Start.");
    step(2);
    scanJob.sJobName = {};
    step(3);
    if (!folders.sRemoteScanPath.empty() && folders.sSendToUser.empty()) {
      Ports().desktop->MsgBox(
          "A \"Scan To\" user must be selected before scanning by selecting a user "
          "from the \"Scan To User\" list box above.",
          vbOKOnly, "No User Selected");
    } else {
      step(4);
      lblMessage.SetText(jobs::kMarkerLegend);  // the last job's confirmation goes
      if (chkPreviewer.Value() == 0) {
        Ports().imaging->Reset();
        LEAD1.ClearImage();
        lblPreview.SetVisible(true);
        form.SetWidth(kWideWidth);
      }
      step(5);
      if (chkRequestName.Value() == 1) {
        const std::optional<std::string> title = Ports().desktop->InputBox(
            "Enter the document title that will appear in the Folvex Inbox or Binder for this ."
            "scan job.",
            "Enter Document Title", "");
        scanJob.sJobName = jobs::TypedJobName(title.value_or(""));
      }
      step(6);
      if (ocr::JobTicketCarries(*this, scanJob.sJobName.Title()))
        jobs::Scan(*this);
      else
        form.SetWidth(kNarrowWidth);
    }
    step(7);
    diagnostics::LogEntry(15, "</CmdStartJob_Click>  End.");
  });
}

void frmScanner::cmdAddPages_Click() {
  diagnostics::RunReported("cmdAddPages_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(15, "<cmdAddPages_Click>  Start.");
    step(2);
    scanJob.bAddPages = true;
    step(3);
    jobs::Scan(*this);
    step(4);
    diagnostics::LogEntry(15, "</cmdAddPages_Click>  End.");
  });
}

void frmScanner::cmdCancelScan_Click() {
  diagnostics::RunReported("cmdCancelScan_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(15, "<cmdCancelScan_Click>  Start.");
    step(2);
    // Outside a run the timer asks for the cancel at its next tick. During a run the
    // press stops the feed after the page being scanned; the pages scanned are kept and
    // the question comes once the run is over.
    if (Ports().twain->TWAIN_State() == kNoSourceOpen) {
      scanJob.bCancelRequested = true;
    } else {
      Ports().twain->StopFeed();
      scanJob.bCancelAfterRun = true;
    }
    step(3);
    form.SetWidth(kNarrowWidth);
    form.SetHeight(kWindowHeight);
    step(4);
    diagnostics::LogEntry(15, "</cmdCancelScan_Click>  End.");
  });
}

namespace jobs {

void CancelJob(frmScanner& w) {
  // The job's pages went the route fixed at its start, whatever the box says now: a job
  // for an OCR side is left to it to remove, any other is removed here.
  diagnostics::IgnoringFailure([&] {
    const Route route = JobRoute(w);
    if (route == Route::Local || route == Route::Remote)
      String2File("", JobFolder(w) + "/" + handoff::kCancelJobMarker);
    else
      Ports().fs->DeleteFolder(JobFolder(w));
  });
  diagnostics::IgnoringFailure([&] { ShowJobState(w, JobState::Ready); });
  diagnostics::IgnoringFailure([&] {
    w.scanJob.nScanPageCount = 0;
    w.TxtPages.SetText(PagesText(0));
  });
  diagnostics::IgnoringFailure([&] {
    ++w.scanJob.nJobNumber;
    ForgetJobRoute(w);
  });
  diagnostics::IgnoringFailure(
      [&] { w.lblStatus.SetText("Current Scanner: " + Ports().twain->TWAIN_DefaultSourceNameVB()); });
  diagnostics::IgnoringFailure([&] { Ports().twain->TWAIN_CloseSource(); });
}

void AskPendingCancel(frmScanner& w) {
  if (!w.scanJob.bCancelRequested) return;
  w.scanJob.bCancelRequested = false;
  if (Ports().desktop->MsgBox("Are you sure that you want to cancel the current scan job?", vbYesNo, base::kAppTitle) ==
      vbYes)
    CancelJob(w);
  ocr::UpdateMessage(w);
  w.scanJob.bCancelRequested = false;
}

}  // namespace jobs

}  // namespace folvex
