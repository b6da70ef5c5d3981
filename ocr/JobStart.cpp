// The OCR side of a new job: the scan work folder cleared of finished jobs when no
// local OCR program is running, and the job ticket that tells the OCR program how to
// treat the pages.
#include "ocr/JobStart.h"

#include "base/Text.h"
#include "diagnostics/ErrorReport.h"
#include "handoff/HandOff.h"
#include "ocr/JobTicket.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/OcrMode.h"
#include "ocr/OcrState.h"
#include "ocr/ProcessList.h"
#include "ocr/ScanWorkFolder.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

// "AutoTrimON" wins over "TrimToSizeON" only while the legal trim can be chosen.
std::string TrimOption(const frmScanner& form) {
  if (form.chkAutoTrim.Value() == 1 && form.chkAutoTrim.Enabled()) return "AutoTrimON";
  if (form.chkTrimToSize.Value() == 1) return "TrimToSizeON";
  return "AutoTrimOFF";
}

}  // namespace

namespace ocr {

// Failures go to Scan, whose error path handles them.
void PrepareOcrJob(frmScanner& w, bool addingPages) {
  if (addingPages || !ocr::TextRecognitionOn(w) || ProgramLoaded("FOLVEXOCR.EXE")) return;
  // Jobs closed for the local OCR program wait for it, and no page that is kept nowhere
  // else goes.
  ocr::ClearFinishedJobs(w.folders.sTempPath, "Scan");
  const std::string message = w.folders.sTempSettingsPath + "/" + handoff::kOcrMessageFile;
  if (Ports().fs->FileExists(message)) Ports().fs->DeleteFile(message);
  w.txtOCR.SetText("");
  LaunchLocalOcr(w, true);  // in local mode
}

void WriteJobTicket(frmScanner& w, const std::string& jobFolder, bool addingPages, const std::string& title) {
  if (addingPages || !ocr::TextRecognitionOn(w)) return;
  // The job start refuses such a job; no ticket at all is better than a shifted one.
  if (const std::string refusal = TicketRefusal(w, title); !refusal.empty()) {
    diagnostics::LogEntry(1, "<Scan>  No job ticket written.  " + refusal);
    return;
  }
  settings::NameLocalInboxByAccount(w.folders);
  std::string sJobString = w.chkAutoRotate.Value() == 1 ? "AutoRotateON" : "AutoRotateOFF";
  sJobString += ";" + w.folders.sSendToUser + ";" + w.ocrState.sOCRLanguage + ";" + TrimOption(w) + ";FromScan";
  if (w.chkRequestName.Value() == 1) sJobString += ";" + title;
  const std::string ticket = jobFolder + "/" + handoff::kJobTicket;
  diagnostics::LogEntry(15, "<Scan>  String2File.  sJobString='" + sJobString + "', " + ticket);
  // A ticket that cannot be written is not reported: it is then simply missing.
  String2File(sJobString, ticket);
}

}  // namespace ocr

}  // namespace folvex
