// The window's one-second tick: the OCR side's status in txtOCR, the local OCR program
// kept running, a pending cancel turned into a question, and the progress bar of a
// transfer.
#include <string>

#include "diagnostics/Reported.h"
#include "handoff/HandOff.h"
#include "jobs/JobCommands.h"
#include "jobs/JobRoute.h"
#include "jobs/ScanJob.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/OcrMode.h"
#include "ocr/StatusPolling.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

constexpr int kTransferPending = 6;  // TWAIN state while pages are being scanned
constexpr int kBarStep = 485;        // twips the progress bar grows each tick

}  // namespace

void frmScanner::Timer1_Timer() {
  const bool answered = diagnostics::RunReported("Timer1_Timer", [&](diagnostics::Step& step) {
    step(1);
    Ports().desktop->DoEvents();
    step(2);
    ocr::UpdateMessage(*this);
    step(3);
    if (jobs::ChosenRoute(*this) == jobs::Route::Local) {
      ocr::LaunchLocalOcr(*this, false);
    } else {
      const std::string marker = folders.sTempSettingsPath + "/" + handoff::kRunMarker;
      diagnostics::IgnoringFailure([&] { Ports().fs->DeleteFile(marker); });
    }
    step(4);
    jobs::AskPendingCancel(*this);
  });
  if (!answered) return;

  // The progress bar: failures are ignored.
  diagnostics::IgnoringFailure([&] {
    ScannerLibrary* twain = Ports().twain;
    if (twain != nullptr && twain->TWAIN_State() == kTransferPending) {
      Probar.SetVisible(true);
      if (nTimerTicks > 8) nTimerTicks = 0;
      lblStatus.SetText("Scanning Page " + std::to_string(scanJob.nScanPageCount + 1));
      if (nTimerTicks == 0) Probar.SetWidth(1);
      Probar.SetWidth(Probar.GetPlace().width + kBarStep);
      ++nTimerTicks;
    } else {
      nTimerTicks = 0;
      Probar.SetVisible(false);
    }
  });
}

}  // namespace folvex
