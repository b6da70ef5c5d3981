// The OCR mode chosen once at start-up and the OCR display that follows the OCR check
// box.
#include "ocr/OcrMode.h"

#include <string>

#include "diagnostics/Reported.h"
#include "handoff/HandOff.h"
#include "ocr/OcrModeChoice.h"
#include "ocr/OcrState.h"
#include "ocr/WatchPath.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "settings/UserFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace ocr {

std::string OcrModeName(OcrMode mode) {
  switch (mode) {
    case OcrMode::Off:
      return "Off";
    case OcrMode::Local:
      return "Local";
    case OcrMode::Remote:
      return "Remote";
    case OcrMode::Unchosen:
      break;
  }
  return "";
}

OcrMode ChosenMode(const frmScanner& window) {
  return window.chkOCR.Value() == 0 ? OcrMode::Off : window.ocrState.sOCRMode;
}

bool TextRecognitionOn(const frmScanner& window) {
  const OcrMode mode = ChosenMode(window);
  return mode == OcrMode::Local || mode == OcrMode::Remote;
}

}  // namespace ocr

namespace {
// A status file the remote OCR side left in the signed-in user's queue folder in an
// earlier run goes once the watch folder is known: the one the server's list chose, or
// the remote scan root, which is the watch folder whenever it is set. Without a watch
// folder nothing is removed (never a file at the root of the file system). Failures are
// ignored, as for the working folder's copy of the file.
void RemoveWatchFolderMessage(const frmScanner& form) {
  const std::string watch = form.ocrState.sWatchPath.empty() ? form.folders.sRemoteScanPath : form.ocrState.sWatchPath;
  if (watch.empty()) return;
  diagnostics::IgnoringFailure([&] {
    const auto queue = settings::FindUserFolder(watch, CurrentUser(), "");
    if (!queue) return;
    const std::string message = watch + "/" + *queue + "/" + handoff::kOcrMessageFile;
    if (!FileExists(message)) return;
    Ports().fs->DeleteFile(message);
    diagnostics::LogEntry(15, "<Form_Load>  Removed.  '" + message + "'");
  });
}

}  // namespace

// Runs inside start-up, whose own handling takes any failure.
namespace ocr {

OcrModeChoice ChooseOcrModeFor(const std::string& remoteScanPath, const std::string& programFolder,
                               const std::function<bool()>& watchFolderFound) {
  if (remoteScanPath > std::string(" "))
    return {OcrMode::Remote, true, "RemoteScanPath of Setup.ini is set ('" + remoteScanPath + "')"};
  const std::string module = programFolder + "/" + kLocalOcrModule;
  if (FileExists(module)) return {OcrMode::Local, true, "the local OCR module " + module + " is there"};
  // Remote, but off until the box is ticked.
  if (watchFolderFound()) return {OcrMode::Remote, false, "the server's Manager/WatchPath.txt names a watch folder"};
  return {OcrMode::Off, true,
          "no RemoteScanPath, no " + module + ", and no watch folder named by the server's Manager/WatchPath.txt"};
}

}  // namespace ocr

void frmScanner::ChooseOcrMode() {
  const ocr::OcrModeChoice choice = ocr::ChooseOcrModeFor(folders.sRemoteScanPath, Ports().platform->ProgramFolder(),
                                                          [this] { return ocr::CheckWatchpath(ocrState, folders); });
  ocrState.sOCRMode = choice.mode;
  if (choice.boxTicked) chkOCR.SetValue(1);
  if (ocrState.sOCRMode != ocr::OcrMode::Off) chkOCR_Click();
  diagnostics::LogEntry(1, "<Form_Load>  sOCRMode='" + ocr::OcrModeName(ocrState.sOCRMode) +
                               "'   chkOCR.Value=" + std::to_string(chkOCR.Value()));
  RemoveWatchFolderMessage(*this);
}

void frmScanner::chkOCR_Click() {
  diagnostics::RunReported("chkOCR_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(1, "<chkOCR_Click>  sOCRMode='" + ocr::OcrModeName(ocrState.sOCRMode) +
                                 "'   chkOCR.Value=" + std::to_string(chkOCR.Value()));

    step(2);
    if (ocrState.sOCRMode == ocr::OcrMode::Off) {
      txtOCR.SetText(
          "The OCR Module is not installed on this computer. Scanned "
          "pages will not be searchable. The Auto-Rotate and Scan Page Separator "
          "functions will not work.");
      txtOCR.SetLocked(true);
      txtOCR.SetVisible(true);
      for (Control* control : {&chkOCR, &chkAutoRotate, &optFrench, &optEnglish}) control->SetEnabled(false);
      lblOCR.SetText("Text Recognition is Off");
      lblOCR.SetBold(true);
      return;
    }

    step(3);
    if (chkOCR.Value() == 0) {
      txtOCR.SetVisible(false);
      chkAutoRotate.SetValue(0);
      chkAutoRotate.SetEnabled(false);
      optEnglish.SetEnabled(false);
      optFrench.SetEnabled(false);
      lblOCR.SetText("Text Recognition is OFF");
      lblOCR.SetBold(true);
      return;
    }

    step(4);
    chkOCR.SetEnabled(true);
    chkAutoRotate.SetValue(1);
    txtOCR.SetVisible(true);
    txtOCR.SetEnabled(true);
    optEnglish.SetEnabled(true);
    optFrench.SetEnabled(true);
    lblOCR.SetText(ocrState.sOCRMode == ocr::OcrMode::Local ? "Text Recognition is ON/Local"
                                                            : "Text Recognition is ON/Remote");
    lblOCR.SetBold(false);
  });
}

}  // namespace folvex
