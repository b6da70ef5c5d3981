// The window's one-second tick: the OCR side's status in txtOCR, the local OCR program
// kept running, a pending cancel turned into a question, and the progress bar of a
// transfer.
#include <string>

#include "base/AppTitle.h"
#include "diagnostics/Reported.h"
#include "handoff/HandOff.h"
#include "jobs/JobCommands.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/OcrMode.h"
#include "ocr/StatusPolling.h"
#include "ports/Ports.h"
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
    if (ocr::ChosenRoute(*this) == jobs::Route::Local) {
      ocr::LaunchLocalOcr(*this, false);
    } else {
      const std::string marker = sTempSettingsPath + "/" + handoff::kRunMarker;
      diagnostics::IgnoringFailure([&] { Ports().fs->DeleteFile(marker); });
    }
    step(4);
    if (bCancelRequested) {
      // The request is taken before asking: ticks that run while the question is open
      // (and while the cancel itself waits) neither ask again nor cancel again.
      bCancelRequested = false;
      if (Ports().desktop->MsgBox("Are you sure that you want to cancel the current scan job?", vbYesNo, base::kAppTitle) ==
          vbYes)
        jobs::CancelJob(*this);
      ocr::UpdateMessage(*this);
      bCancelRequested = false;
    }
  });
  if (!answered) return;

  // The progress bar: failures are ignored.
  diagnostics::IgnoringFailure([&] {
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

}  // namespace folvex
