// "Close Scan Job": the job's pages leave the station by one of three routes (a PDF
// into the user's inbox, the end marker for the local OCR program, or the page image
// into the remote OCR queue), then the window is made ready for the next job. A close
// that cannot finish keeps the job in the error folder and ends the program.
#include "base/AppTitle.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "handoff/Delivery.h"
#include "handoff/HandOff.h"
#include "handoff/JobMarkers.h"
#include "jobs/DiskRoom.h"
#include "jobs/ErrorFolder.h"
#include "jobs/FileSystemHelpers.h"
#include "jobs/JobNames.h"
#include "jobs/JobRoute.h"
#include "jobs/JobWorkspace.h"
#include "jobs/ScanJob.h"
#include "ocr/OcrMode.h"
#include "ocr/OcrState.h"
#include "ocr/WatchPath.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "settings/UserFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

// Deletes the files "Scanner*.pdf" (any letter case) of a folder; failures are ignored.
void DeleteOldScannerPdfs(const std::string& folder) {
  FileSystem& fs = *Ports().fs;
  diagnostics::IgnoringFailure([&] {
    for (const std::string& file : fs.ListFiles(folder))
      if (base::StartsWithIgnoreCase(file, "Scanner") && base::EndsWithIgnoreCase(file, ".pdf"))
        diagnostics::IgnoringFailure([&] { fs.DeleteFile(folder + "/" + file); });
  });
}

// How far a close got: whether the pages have left the station (or the error folder has
// them), and the PDF it built.
struct CloseProgress {
  bool handedOn = false;
  std::string builtPdf;
  std::string confirmation;  // for the message line: where the document went
};

// The user as the "Scan to User" list shows it ("ALICE", "Local Inbox").
std::string ShownUser(const frmScanner& w) {
  return w.cmbScanTo.Text().empty() ? w.folders.sSendToUser : w.cmbScanTo.Text();
}

// Off route: builds the PDF from image.tif, delivers it and checks its page count.
// False when the program is ending (the job name could not be found).
bool CloseWithoutOcr(frmScanner& w, diagnostics::Step& step, CloseProgress& progress) {
  PageFiles& pageFiles = *Ports().pageFiles;
  const std::string jobFolder = JobFolder(w);

  step(11);
  DeleteOldScannerPdfs(w.folders.sTempPath);

  step(12);
  // Without a typed title (or without the title prompt) the job is numbered.
  std::string title;
  const bool titled = w.chkRequestName.Value() == 1 && !base::Trim(w.scanJob.sJobName.Title()).empty();
  if (!titled) {
    jobs::GetJobName(w);
    if (w.Unloaded()) return false;
  }
  if (w.chkRequestName.Value() == 0)
    title = "From Scanner";
  else
    title = titled ? w.scanJob.sJobName.Title() : w.scanJob.sJobName.Stem();
  const jobs::JobName& name = w.scanJob.sJobName;
  pageFiles.TWAIN_SetPdfTitle(title);
  const std::string pdf = w.folders.sTempPath + "/" + name.PdfFile();
  progress.builtPdf = pdf;
  // A leftover of the same name would get this job's pages appended to it.
  diagnostics::IgnoringFailure([&] {
    if (Ports().fs->FileExists(pdf)) Ports().fs->DeleteFile(pdf);
  });

  step(13);
  const std::string image = jobFolder + "/image.tif";
  const int pages = pageFiles.DIB_GetFilePageCount(image);
  // The PDF writer reports a failed write without saying why: a working folder too
  // full for the PDF stops the close there, as the full disk it is (the pages are kept).
  const auto stopWhenFull = [&] {
    if (!jobs::NoRoomLeft(w.folders.sTempPath, jobs::FileBytes(image), pdf)) return;
    diagnostics::IgnoringFailure([&] { pageFiles.TWAIN_SetFileAppendFlag(0); });  // the half-built PDF is dropped
    throw jobs::DiskFull();
  };
  step(14);
  pageFiles.TWAIN_SetFileAppendFlag(1);
  step(15);
  for (int i = 0; i < pages; ++i) {
    const intptr_t dib = pageFiles.DIB_LoadPage(image, i);
    const int written = pageFiles.DIB_WriteToFilename(dib, pdf);
    pageFiles.DIB_Free(dib);
    if (written < 0) stopWhenFull();
  }
  step(16);
  pageFiles.TWAIN_SetFileAppendFlag(0);
  step(17);
  const int pagesInPdf = pageFiles.DIB_GetFilePageCount(pdf);
  if (pagesInPdf < 0) {
    // No PDF was put in place: there is nothing to deliver.
    stopWhenFull();
    throw base::ComponentError("The PDF file " + pdf + " could not be built from " + image + ".");
  }

  step(18);
  diagnostics::LogEntry(15, "<CmdCloseJob_Click>  No OCR.  sOCRMode='" + ocr::OcrModeName(w.ocrState.sOCRMode) +
                                "'   CopyFile.  From:" + pdf + "   To: " + w.folders.sTargetPath + "/" +
                                name.PdfFile());
  step(19);
  bool first = true;
  // A taken "Scanner-<n>" name gives way to the next number, a taken title to "-001".
  const std::string delivered = handoff::DeliverNewFile(pdf, w.folders.sTargetPath, [&] {
    if (!titled) {
      const std::string next = first ? name.PdfFile() : NextScannerJobStem(w.folders.sTargetPath) + ".pdf";
      first = false;
      return next;
    }
    return getUniqueFileName(w.folders.sTargetPath, name.Stem(), "pdf", false);
  });
  progress.handedOn = true;
  progress.confirmation = "Delivered " + delivered + " to " + ShownUser(w);
  if (delivered != name.PdfFile())
    diagnostics::LogEntry(15, "<CmdCloseJob_Click>  '" + name.PdfFile() +
                                  "' is taken in the target folder: delivered as '" + delivered + "'.");

  step(20);
  w.cmbScanTo.SetEnabled(true);
  step(21);
  if (w.scanJob.nScanPageCount != pagesInPdf) {
    jobs::MoveToErrorFolder(w, pagesInPdf);
    return true;
  }
  step(22);
  // Should the clean-up fail, the marker tells the next start that these pages left.
  String2File(std::to_string(w.scanJob.nScanPageCount), jobFolder + "/" + handoff::kDeliveredMarker);
  diagnostics::IgnoringFailure([&] { Ports().fs->DeleteFile(pdf); });
  diagnostics::IgnoringFailure([&] { Ports().fs->DeleteFolder(jobFolder); });
  return true;
}

// Local route: the end marker tells the local OCR program the job is complete.
void CloseForLocalOcr(frmScanner& w, diagnostics::Step& step, CloseProgress& progress) {
  const std::string marker = JobFolder(w) + "/" + handoff::kEndOfJobMarker;
  step(31);
  diagnostics::LogEntry(15, "<CmdCloseJob_Click>  Local OCR.    sOCRMode='" + ocr::OcrModeName(w.ocrState.sOCRMode) +
                                "'   String2File.  nScanPageCount=" + std::to_string(w.scanJob.nScanPageCount) + ", " +
                                marker);
  step(32);
  String2File(std::to_string(w.scanJob.nScanPageCount), marker);
  progress.handedOn = true;
  progress.confirmation = "Handed to OCR for " + ShownUser(w);
  step(33);
  w.cmbScanTo.SetEnabled(true);
}

// Remote route: the job's page image goes into the user's queue folder, then the
// queue marker beside it.
void CloseForRemoteOcr(frmScanner& w, diagnostics::Step& step, CloseProgress& progress) {
  const std::string jobFolder = JobFolder(w);
  step(41);
  // The user's real folder name: the account's for "Local Inbox", else the name of the
  // delivery folder the pick found, whose start sSendToUser is (cut and changed in case).
  const std::string picked = w.folders.sTargetPath.substr(w.folders.sTargetPath.rfind('/') + 1);
  const std::string user = base::EqualsIgnoreCase(w.folders.sSendToUser, "LOCAL INBOX") ? CurrentUser()
                           : base::StartsWithIgnoreCase(picked, w.folders.sSendToUser)  ? picked
                                                                                        : w.folders.sSendToUser;
  step(42);
  ocr::CheckWatchpath(w.ocrState, w.folders);
  step(43);
  const std::string base =
      base::Trim(w.scanJob.sJobName.Title()).empty() ? handoff::kRemoteOcrImageStem : w.scanJob.sJobName.Stem();
  step(44);
  // Without a watch folder the queue folder would lie at the root of the file system.
  if (w.ocrState.sWatchPath.empty()) throw base::StationError(base::kErrPathNotFound, "Path not found");
  const std::string queue = settings::UserFolderPath(w.ocrState.sWatchPath, user, "CmdCloseJob_Click");
  const std::string name = getUniqueFileName(queue, base, "tif", false);
  step(45);
  const std::string image = jobFolder + "/image.tif";
  diagnostics::LogEntry(15, "<CmdCloseJob_Click>  Remote OCR.  sOCRMode='" + ocr::OcrModeName(w.ocrState.sOCRMode) +
                                "'   CopyFile.  From: " + image + "   To: " + queue + "/" + name);
  step(46);
  bool first = true;
  const std::string queued = handoff::DeliverNewFile(image, queue, [&] {
    const std::string next = first ? name : getUniqueFileName(queue, base, "tif", false);
    first = false;
    return next;
  });
  progress.handedOn = true;
  progress.confirmation = "Handed to OCR for " + ShownUser(w);
  if (queued != name)
    diagnostics::LogEntry(15, "<CmdCloseJob_Click>  '" + name + "' was taken meanwhile: queued as '" + queued + "'.");
  step(47);
  String2File("", queue + "/" + handoff::kQueueMarker);
  step(48);
  if (fsoFileExists(queue + "/" + queued, false, false)) {
    std::string text = w.txtOCR.Text() + "...waiting\r\n";
    if (w.folders.sRemoteScanPath.empty()) text += std::to_string(w.ocrState.nPagesInQueue) + " pages in queue\r\n";
    text += "Job" + std::to_string(w.scanJob.nJobNumber) + " sent to Remote OCR\r\n";
    w.txtOCR.SetText(text);
    w.cmbScanTo.SetEnabled(true);
  }
  step(49);
  // The job folder stays; the marker says its pages have left, so that the next start
  // does not take it for the job of an interrupted station.
  String2File(std::to_string(w.scanJob.nScanPageCount), jobFolder + "/" + handoff::kQueuedMarker);
}

}  // namespace

void frmScanner::cmdCloseJob_Click() {
  diagnostics::Step step;
  CloseProgress progress;
  try {
    step(1);
    diagnostics::LogEntry(15, "<CmdCloseJob_Click>  Start.");
    step(2);
    mnuSelScanner.SetEnabled(true);
    CmdStartJob.SetEnabled(true);
    mnuPrintEOJ.SetEnabled(true);
    cmdAddPages.SetEnabled(false);
    cmdCancelScan.SetEnabled(false);
    cmdCloseJob.SetEnabled(false);
    step(3);
    form.SetWidth(kNarrowWidth);
    form.SetHeight(kWindowHeight);
    step(4);
    // The route fixed when the job started: the OCR box may have changed since.
    switch (jobs::JobRoute(*this)) {
      case jobs::Route::Off:
        if (!CloseWithoutOcr(*this, step, progress)) return;
        break;
      case jobs::Route::Local:
        CloseForLocalOcr(*this, step, progress);
        break;
      case jobs::Route::Remote:
        CloseForRemoteOcr(*this, step, progress);
        break;
      case jobs::Route::None:
        break;
    }

    step(51);
    if (!progress.confirmation.empty()) lblMessage.SetText(progress.confirmation);
    scanJob.nScanPageCount = 0;
    TxtPages.SetText("Pages: 0");
    scanJob.bCancelRequested = false;
    scanJob.nJobNumber += 1;
    jobs::ForgetJobRoute(*this);
    step(52);
    lblStatus.SetText("Current Scanner: " + Ports().twain->TWAIN_DefaultSourceNameVB());
    step(53);
    Ports().twain->TWAIN_CloseSource();
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    const std::string detail = std::to_string(error.number) + " - " + error.description;
    const std::string kept = progress.handedOn ? "" : KeepJobOfFailedClose(*this, progress.builtPdf);
    diagnostics::IgnoringFailure(
        [&] { diagnostics::ShowFatalErrorBox(diagnostics::FatalParagraph::B, "cmdCloseJob", detail + kept); });
    diagnostics::LogWindowError("CmdCloseJob_Click", step.line, error.number, error.description);
    diagnostics::LogEntry(1, "<CmdCloseJob_Click>  Shutdown Application.");
    Unload();
    return;
  }
  diagnostics::RunReported("CmdCloseJob_Click", [&](diagnostics::Step& last) {
    last(54);
    diagnostics::LogEntry(15, "</CmdCloseJob_Click>  End.");
  });
}

void jobs::MoveToErrorFolder(frmScanner& w, int32_t pagesInPdf) {
  diagnostics::IgnoringFailure([&] {
    Ports().desktop->MsgBox("Warning - FolvexScan reports that " + std::to_string(w.scanJob.nScanPageCount) +
                                " pages were " + "scanned but the final PDF file contains " +
                                std::to_string(pagesInPdf) + " pages. It is " +
                                "recommended that this job be re-scanned. If the problem persists please " +
                                "consult with your System Administrator. Note that the scanned files as well " +
                                "as the PDF file in question will saved to an Error folder.",
                            vbOKOnly, base::kAppTitle);
  });
  const std::string jobFolder = JobFolder(w);
  try {
    const std::string kept = KeepJobInErrorFolder(jobFolder, w.folders.sTempPath + "/" + w.scanJob.sJobName.PdfFile(),
                                                  w.folders.sErrorPath, w.scanJob.nJobNumber);
    diagnostics::LogEntry(1, "<MoveToErrorFolder>  The job was kept in '" + kept + "'.");
  } catch (...) {
    // The pages stay in the job folder: the next start moves them to the error folder.
    const base::ErrorReport error = base::DescribeCurrentException();
    diagnostics::LogEntry(1, "<MoveToErrorFolder>  The job could not be kept in '" + w.folders.sErrorPath +
                                 "': " + std::to_string(error.number) + " - " + error.description + ". It stays in '" +
                                 jobFolder + "'.");
  }
}

}  // namespace folvex
