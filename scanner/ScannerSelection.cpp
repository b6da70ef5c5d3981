// Finding, choosing and opening the scanner: the check run at start-up and after a new
// choice, the settings applied to a freshly opened source, the guard that opens the
// default source, and the "Select a Scanner" command.
#include "scanner/ScannerSelection.h"

#include "base/AppTitle.h"
#include "base/Text.h"
#include "base/XdgFolders.h"
#include "diagnostics/ExitStatus.h"
#include "diagnostics/Reported.h"
#include "handoff/HandOff.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/OcrLanguage.h"
#include "ocr/OcrMode.h"
#include "ports/Ports.h"
#include "scanner/PaperSettings.h"
#include "scanner/ScannerSettings.h"
#include "scanner/ScannerState.h"
#include "scanner/TwainPort.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

constexpr int kSourceOpen = 4;  // TWAIN state of an open source

// IsScanners runs nested when its chooser runs IsScanners again; while any runs, it
// owns the busy pointer.
int scannerChecksRunning = 0;

struct ScannerCheckRunning {
  ScannerCheckRunning() { ++scannerChecksRunning; }
  ~ScannerCheckRunning() { --scannerChecksRunning; }
  ScannerCheckRunning(const ScannerCheckRunning&) = delete;
  ScannerCheckRunning& operator=(const ScannerCheckRunning&) = delete;
};

// Keeps a control disabled for a while and gives it back its state afterwards.
class DisabledWhile {
 public:
  explicit DisabledWhile(Control& control) : control_(control), wasEnabled_(control.Enabled()) {
    control_.SetEnabled(false);
  }
  ~DisabledWhile() { control_.SetEnabled(wasEnabled_); }
  DisabledWhile(const DisabledWhile&) = delete;
  DisabledWhile& operator=(const DisabledWhile&) = delete;

 private:
  Control& control_;
  bool wasEnabled_;
};

}  // namespace

void frmScanner::IsScanners() {
  ScannerCheckRunning running;
  // Listing and opening devices lets the window repaint; a second scanner choice must
  // not start in the middle of this one.
  DisabledWhile noSecondChoice(mnuSelScanner);
  diagnostics::RunReported("IsScanners", [&](diagnostics::Step& step) {
    Desktop& desktop = *Ports().desktop;
    step(1);
    Timer1.SetEnabled(false);
    desktop.SetMousePointer(MousePointer::Hourglass);
    CmdStartJob.SetEnabled(false);
    lblStatus.SetText("Checking Scanner settings...please wait");
    desktop.DoEvents();

    step(2);
    ScannerLibrary& twain = scanner::Twain();
    twain.TWAIN_GetSourceList();
    const std::string firstSource = twain.TWAIN_NextSourceNameVB();

    step(3);
    if (firstSource.empty()) {
      diagnostics::ReportFatalStartUpEnd("IsScanners",
                                         "No scanner is listed: SANE lists no device, and the scanner settings '" +
                                             base::ScannersIniIn(Ports().platform->HomeFolder()) +
                                             "' do not list the virtual scanner (VirtualScanner=1).");
      desktop.MsgBox(
          "There are no scanners installed on this computer. You cannot use this program without installing a "
          "scanner. The program will now exit.",
          vbOKOnly, base::kAppTitle);
      desktop.SetMousePointer(MousePointer::Default);
      Unload();
      return;
    }

    step(4);
    if (base::Trim(twain.TWAIN_DefaultSourceNameVB()).empty()) {
      desktop.MsgBox(
          "Currently no valid scanner has been selected. Please select a scanner from the list that will be "
          "displayed after pressing OK",
          vbOKOnly, base::kAppTitle);
      mnuSelScanner_Click();
      if (Unloaded()) return;
    } else {
      step(5);
      if (twain.TWAIN_State() < 2) twain.TWAIN_OpenDefaultSource();
      scanner::GetCaps(*this);
      if (ocr::TextRecognitionOn(*this)) {
        ocr::TakeLanguageFromOptions(*this);
        String2File("", folders.sTempSettingsPath + "/" + handoff::kRunMarker);
      }
      ocr::LaunchLocalOcr(*this, false);
    }

    step(6);
    lblStatus.SetText("Current Scanner: " + twain.TWAIN_DefaultSourceNameVB());
    CmdStartJob.SetEnabled(true);
    desktop.SetMousePointer(MousePointer::Default);
    Timer1.SetEnabled(true);
  });
}

void scanner::GetCaps(frmScanner& w) {
  diagnostics::RunReported("GetCaps", [&](diagnostics::Step& step) {
    step(1);
    if (w.scannerState.bFirstCaps)
      for (Control* marker : {&w.lblDupON, &w.lblRes300, &w.lblMode, &w.lblLetter}) marker->SetVisible(false);

    // Up to the end each step runs whatever the one before it did.
    diagnostics::IgnoringFailure([&] { w.CmdStartJob.SetEnabled(false); });
    diagnostics::IgnoringFailure([&] { scanner::CheckTwainSource(); });
    bool noHiddenDialog = false;
    diagnostics::IgnoringFailure([&] {
      if (!w.scannerState.bFirstCaps) return;
      w.scannerState.bHasControllableUI = scanner::Twain().TWAIN_HasControllableUI() == 1;
      noHiddenDialog = !w.scannerState.bHasControllableUI;
    });
    // A source whose dialog cannot be hidden gets no settings: the scan shows its dialog.
    if (noHiddenDialog) return;
    diagnostics::IgnoringFailure([&] { scanner::Twain().TWAIN_SetIndicators(0); });
    diagnostics::IgnoringFailure([&] { scanner::SetDuplex(w); });
    diagnostics::IgnoringFailure([&] { scanner::SetPaperSource(w); });
    diagnostics::IgnoringFailure([&] { scanner::SetPaperSize(w); });
    diagnostics::IgnoringFailure([&] { scanner::GetFileFormat(w); });
    diagnostics::IgnoringFailure([&] { scanner::SetColor(w); });
    diagnostics::IgnoringFailure([&] { scanner::SetResolution(w); });

    step(5);
    w.scannerState.bFirstCaps = false;
    w.CmdStartJob.SetEnabled(true);
  });
}

namespace scanner {

void CheckTwainSource() {
  diagnostics::RunReported("CheckTwainSource", [&](diagnostics::Step& step) {
    step(1);
    ScannerLibrary& twain = scanner::Twain();
    // Opening a device can take seconds; the scanner check shows the busy pointer itself.
    const bool showBusy = scannerChecksRunning == 0 && twain.TWAIN_State() < kSourceOpen;
    if (showBusy) Ports().desktop->SetMousePointer(MousePointer::Hourglass);
    const int opened = twain.TWAIN_OpenDefaultSource();
    if (showBusy) Ports().desktop->SetMousePointer(MousePointer::Default);

    step(2);
    if (opened == 1 && twain.TWAIN_State() >= kSourceOpen) return;
    step(3);
    if (opened == 1) {
      Ports().desktop->MsgBox(
          "The scanner could not be initialized. Please close and then re-start this program. If that does not work "
          "then a re-boot may be required.",
          vbCritical, "Error Opening Scanner Driver");
      return;
    }
    step(4);
    Ports().desktop->MsgBox(
        "The scanner could not be initialized. Please close and then re-start this program. If that does not work "
        "then try selecting another scanner (if installed) from the \"File\" menu. Otherwise, consult with your "
        "system administrator.",
        vbCritical, "Error Opening Scanner Driver");
  });
}

}  // namespace scanner

void frmScanner::mnuSelScanner_Click() {
  const bool started = diagnostics::RunReported("mnuSelScanner_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(15, "<mnuSelScanner_Click>  Start.");
    Ports().desktop->SetMousePointer(MousePointer::Hourglass);
  });
  if (!started) return;

  // Each step runs whatever the one before it did.
  diagnostics::IgnoringFailure([&] {
    CmdStartJob.SetEnabled(false);
    mnuSelScanner.SetEnabled(false);
    mnuPrintEOJ.SetEnabled(false);
  });
  diagnostics::IgnoringFailure([&] { scannerState.bFirstCaps = true; });
  diagnostics::IgnoringFailure([&] { scanner::Twain().TWAIN_CloseSource(); });
  diagnostics::IgnoringFailure([&] { scanner::Twain().TWAIN_SelectImageSource(0); });
  diagnostics::IgnoringFailure([&] { IsScanners(); });
  if (Unloaded()) return;
  diagnostics::IgnoringFailure([&] {
    CmdStartJob.SetEnabled(true);
    mnuSelScanner.SetEnabled(true);
    mnuPrintEOJ.SetEnabled(true);
  });
  diagnostics::IgnoringFailure([&] { Ports().desktop->SetMousePointer(MousePointer::Default); });

  diagnostics::RunReported("mnuSelScanner_Click", [&](diagnostics::Step& step) {
    step(3);
    diagnostics::LogEntry(15, "</mnuSelScanner_Click>  End.");
  });
}

}  // namespace folvex
