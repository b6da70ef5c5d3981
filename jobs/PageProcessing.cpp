// Each delivered page: counted, loaded into the imaging control (which shows it in the
// preview) and saved into the job folder; and the end of a run.
#include "jobs/PageProcessing.h"

#include <functional>
#include <utility>

#include "base/AppTitle.h"
#include "diagnostics/Reported.h"
#include "jobs/DiskRoom.h"
#include "jobs/ErrorFolder.h"
#include "jobs/FileSystemHelpers.h"
#include "jobs/JobRoute.h"
#include "jobs/JobStates.h"
#include "jobs/JobWorkspace.h"
#include "jobs/ScanJob.h"
#include "ocr/StatusPolling.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

constexpr int kMaxRetries = 50;
constexpr int kTwipsPerPixel = 15;

}  // namespace

void jobs::ProcessPage(frmScanner& w, const std::string& path) {
  // A cancel waits for the timer's question: pages arriving meanwhile are left out.
  if (w.scanJob.bCancelRequested) return;
  const bool counted = diagnostics::RunReported("ProcessPage", [&](diagnostics::Step& step) {
    step(2);
    ++w.scanJob.nScanPageCount;
    w.TxtPages.SetText(PagesText(w.scanJob.nScanPageCount));
  });
  if (!counted) return;

  Imaging& lead = *Ports().imaging;
  const std::string pageFile = PageFile(w, w.scanJob.nScanPageCount);
  const bool local = LocalOcrRoute(w);
  const auto save = [&](int number, int format, int bitsPerPixel) {
    diagnostics::LogEntry(15, "<ProcessPage>  " + std::to_string(number) + ". Save File.  LEAD1.Save " + pageFile);
    lead.Save(pageFile, format, bitsPerPixel);
  };
  // The imaging control's display properties (2, 56 and 139) have no counterpart here:
  // nothing depends on them.
  const std::pair<int16_t, std::function<void()>> steps[] = {
      {5,
       [&] {
         // A page whose file is missing fails; it is not saved as the page before it.
         if (!fsoFileExists(path, false, false))
           throw base::StationError(kImagingPageDropped, "The scanner delivered no file for the page: " + path);
         diagnostics::LogEntry(15, "<ProcessPage>  Previewing File.  LEAD1.Load " + path);
         lead.Load(path);
         const Place& area = w.LEAD1.GetPlace();
         w.LEAD1.SetImage(lead.Preview(area.width / kTwipsPerPixel, area.height / kTwipsPerPixel));
         w.LEAD1.SetText("Page " + std::to_string(w.scanJob.nScanPageCount) +
                         " of the scan job");  // for screen readers
         w.LEAD1.SetVisible(true);
       }},
      {6,
       [&] {
         if (lead.BitsPerPixel() == 1) local ? save(1, kFormatTiffG4, 1) : save(2, kFormatTiffG4, 1);
       }},
      {7,
       [&] {
         const int bitsPerPixel = lead.BitsPerPixel();
         if (bitsPerPixel > 1) local ? save(3, kFormatTiffOwnDepth, bitsPerPixel) : save(4, kFormatTiffMultiPage, 8);
       }},
      {8, [&] { w.TxtPages.SetText(PagesText(w.scanJob.nScanPageCount)); }},
      {9, [&] { ocr::UpdateMessage(w); }},
      {10, [&] { w.LEAD1.SetVisible(true); }},
  };

  int retries = 0;
  for (size_t i = 0; i < std::size(steps);) {
    const auto& [line, body] = steps[i];
    try {
      body();
      ++i;
      continue;
    } catch (...) {
      const base::ErrorReport error = base::DescribeCurrentException();
      // The handling of each imaging code; which failures of the imaging back end carry
      // which code is set out in jobs/imaging/ImagingFailures.h. No failure resets the
      // page count, which would make the end of the run delete a job holding pages.
      switch (error.number) {
        case kImagingPageDropped:
          // A fed sheet without an image (no acquisition file, or an empty one) is a
          // failed page: it stays counted, so that the close finds the job a page short
          // and keeps it.
          diagnostics::LogWindowError("ProcessPage", line, error.number, error.description);
          w.LEAD1.SetVisible(true);
          return;
        case kImagingCountReset:
          w.scanJob.nScanPageCount = 0;
          return;
        case kImagingFileBusy:
        case kImagingFileUnreadable:
          if (error.number == kImagingFileBusy &&
              jobs::NoRoomLeft(w.folders.sTempPath, 2 * jobs::FileBytes(path), pageFile)) {
            // No room for the page: retrying cannot help. The page is not in the job;
            // the run ends with the pages before it kept, and the user feeds it again.
            diagnostics::LogWindowError("ProcessPage", line, error.number, error.description);
            --w.scanJob.nScanPageCount;
            w.TxtPages.SetText(PagesText(w.scanJob.nScanPageCount));
            throw jobs::DiskFull();
          }
          if (retries < kMaxRetries) {
            ++retries;
            Pause(0.1f);
            continue;  // the same step again
          }
          diagnostics::LogWindowError("ProcessPage", line, error.number, error.description);
          Ports().desktop->MsgBox(
              "The scanner failed to deliver a valid Image file for processing. "
              "Please re-start the scan job. If this error re-occurs then please "
              "close the FolvexScan program, re-open it and try the job again.",
              vbOKOnly, base::kAppTitle);
          return;  // the page stays counted although it was not saved
        default: {
          diagnostics::LogWindowError("ProcessPage", line, error.number, error.description);
          // The program ends: the pages saved so far go to the error folder, and the box
          // says where.
          std::string kept;
          if (w.scanJob.nScanPageCount > 1)
            diagnostics::IgnoringFailure([&] { kept = KeepJobOfFailedClose(w, "", "ProcessPage"); });
          diagnostics::ShowFatalErrorBox(diagnostics::FatalParagraph::A, "TwainPro_PostScan",
                                         std::to_string(error.number) + " - " + error.description + kept);
          w.Unload();
          return;
        }
      }
    }
  }
}

void jobs::OnEndTransfers(frmScanner& w) {
  bool empty = false;
  if (!diagnostics::RunReported("OnEndTransfers", [&](diagnostics::Step& step) {
        step(1);
        empty = w.scanJob.nScanPageCount == 0;
      }))
    return;
  if (empty) {
    // The run left the job without pages: back to Ready with the same job number.
    diagnostics::IgnoringFailure([&] { ShowJobState(w, JobState::Ready); });
    diagnostics::IgnoringFailure([&] { Ports().fs->DeleteFolder(JobFolder(w)); });
    diagnostics::IgnoringFailure(
        [&] { w.lblStatus.SetText("Current Scanner: " + Ports().twain->TWAIN_DefaultSourceNameVB()); });
    // The next "Start Scan Job" starts a new job, even after an empty Add Pages run.
    w.scanJob.bAddPages = false;
    jobs::ForgetJobRoute(w);
    return;
  }
  diagnostics::IgnoringFailure([&] { w.Probar.SetVisible(false); });
  diagnostics::IgnoringFailure([&] { w.lblStatus.SetText("Scanner is empty. Add Pages, Cancel or Close ScanJob"); });
  diagnostics::IgnoringFailure([&] { ShowJobState(w, JobState::Open); });
  w.scanJob.bAddPages = false;
}

}  // namespace folvex
