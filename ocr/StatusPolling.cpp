// The one-second tick: the OCR side's status in txtOCR, the local OCR program kept
// running, a pending cancel turned into a question, and the progress bar of a transfer.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "base/AppTitle.h"
#include "base/Ports.h"
#include "base/Text.h"
#include "base/window/frmScanner.h"
#include "destinations/UserFolders.h"
#include "diagnostics/Reported.h"
#include "jobs/JobCommands.h"
#include "jobs/JobRoute.h"
#include "ocr/HandOff.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/StatusPolling.h"
#include "settings/TextFiles.h"

namespace folvex {

namespace {

constexpr int kTransferPending = 6;  // TWAIN state while pages are being scanned
constexpr int kBarStep = 485;        // twips the progress bar grows each tick
constexpr const char* kQueuedLine = "Job has been queued\r\n";

std::string RemoveAllIgnoreCase(const std::string& text, const std::string& part) {
  std::string lowerText = text;
  std::string lowerPart = part;
  for (std::string* s : {&lowerText, &lowerPart})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string rest;
  size_t from = 0;
  for (size_t at; (at = lowerText.find(lowerPart, from)) != std::string::npos; from = at + part.size())
    rest += text.substr(from, at - from);
  return rest + text.substr(from);
}

// The file of folder named name, letter case ignored (the exact name first).
bool FileExistsIgnoringCase(const std::string& folder, const std::string& name) {
  FileSystem& fs = *Ports().fs;
  if (fs.FileExists(folder + "/" + name)) return true;
  try {
    for (const std::string& entry : fs.ListFiles(folder))
      if (EqualsIgnoreCase(entry, name)) return true;
  } catch (...) {
    // an unreadable folder holds nothing that can be found
  }
  return false;
}

// The remote OCR service removes the marker of the signed-in user's queue folder once
// it has taken the queued job.
bool QueueMarkerPresent(const std::string& watchPath) {
  const auto queue = destinations::FindUserFolder(watchPath, CurrentUser(), "");
  return queue && FileExistsIgnoringCase(watchPath + "/" + *queue, kQueueMarker);
}

// The most the OCR box holds: a text box of the window takes at most 64 KB of text, and
// the OCR program's status file may have grown far beyond that.
constexpr size_t kOcrBoxBytes = 65535;

// The status file as last shown, so that an unchanged file is not read again each
// second.
struct ShownStatus {
  std::string path;
  std::optional<settings::FileVersion> version;
  std::string text;
};

ShownStatus& LastShownStatus() {
  static ShownStatus shown;
  return shown;
}

}  // namespace

void frmScanner::Timer1_Timer() {
  const bool answered = RunReported("Timer1_Timer", [&](Step& step) {
    step(1);
    Ports().desktop->DoEvents();
    step(2);
    ocr::UpdateMessage(*this);
    step(3);
    if (jobs::ChosenRoute(*this) == jobs::Route::Local) {
      ocr::LaunchLocalOcr(*this, false);
    } else {
      const std::string marker = sTempSettingsPath + "/" + kRunMarker;
      IgnoringFailure([&] { Ports().fs->DeleteFile(marker); });
    }
    step(4);
    if (bCancelRequested) {
      // The request is taken before asking: ticks that run while the question is open
      // (and while the cancel itself waits) neither ask again nor cancel again.
      bCancelRequested = false;
      if (Ports().desktop->MsgBox("Are you sure that you want to cancel the current scan job?", vbYesNo, kAppTitle) ==
          vbYes)
        jobs::CancelJob(*this);
      ocr::UpdateMessage(*this);
      bCancelRequested = false;
    }
  });
  if (!answered) return;

  // The progress bar: failures are ignored.
  IgnoringFailure([&] {
    ScannerLibrary* twain = Ports().twain;
    if (twain != nullptr && twain->TWAIN_State() == kTransferPending) {
      Probar.SetVisible(true);
      if (nTimerTicks > 8) nTimerTicks = 0;
      lblStatus.SetText("Scanning Page " + std::to_string(nScanPageCount + 1));
      if (nTimerTicks == 0) Probar.SetWidth(1);
      Probar.SetWidth(Probar.GetPlace().width + kBarStep);
      ++nTimerTicks;
    } else {
      nTimerTicks = 0;
      Probar.SetVisible(false);
    }
  });
}

namespace ocr {

// Every failure inside is ignored: a missing or unreadable file counts as absent.
void UpdateMessage(frmScanner& w) {
  const bool local = w.sOCRMode == OcrMode::Local;
  IgnoringFailure([&] {
    const std::string message = w.sTempSettingsPath + "/" + kOcrMessageFile;
    if (!local || !FileExists(message)) return;
    ShownStatus& shown = LastShownStatus();
    const std::optional<settings::FileVersion> version = settings::VersionOf(message);
    if (version && shown.path == message && shown.version == version && w.txtOCR.Text() == shown.text) return;
    w.txtOCR.SetText(settings::FileStart(message, kOcrBoxBytes));
    shown = {message, version, w.txtOCR.Text()};
  });
  IgnoringFailure([&] {
    if (w.sOCRMode != OcrMode::Remote || QueueMarkerPresent(w.sWatchPath)) return;
    const std::string& text = w.txtOCR.Text();
    if (!text.empty() && !EndsWithIgnoreCase(text, kQueuedLine)) w.txtOCR.SetText(text + kQueuedLine);
  });
  IgnoringFailure([&] {
    const std::string marker = w.sTempSettingsPath + "/" + kRunMarker;
    if (jobs::ChosenRoute(w) != jobs::Route::Local || !FileExists(marker)) return;
    const std::string text = File2String(marker);
    if (!ContainsIgnoreCase(text, "Error in Batch")) return;
    Pause(2);
    String2File(RemoveAllIgnoreCase(text, ",Error in Batch"), marker);
  });
}

}  // namespace ocr

}  // namespace folvex
