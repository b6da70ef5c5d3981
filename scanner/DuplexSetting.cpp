// The duplex list: filled from the open source and sent to it on the user's choice.
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "scanner/SavedFields.h"
#include "scanner/ScannerSelection.h"
#include "scanner/ScannerSettings.h"
#include "scanner/ScannerState.h"
#include "scanner/TwainPort.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {
constexpr const char* kDuplexOn = "Duplex ON";
constexpr const char* kDuplexOff = "Duplex OFF";
constexpr const char* kNoDuplex = "Duplex is not available";
}  // namespace

void scanner::SetDuplex(frmScanner& w) {
  diagnostics::RunReported("SetDuplex", [&](diagnostics::Step& step) {
    const Control::Refill refill(w.cmbDuplex);  // told once, and only when it shows something else
    ScannerLibrary& twain = scanner::Twain();
    step(1);
    if (twain.TWAIN_GetDuplexSupport() == 0) {
      w.cmbDuplex.SetText(kNoDuplex);
      w.cmbDuplex.SetEnabled(false);
      w.lblDupON.SetVisible(false);
      return;
    }
    step(2);
    w.cmbDuplex.SetEnabled(true);
    w.cmbDuplex.Clear();
    w.cmbDuplex.AddItem(kDuplexOn);
    w.cmbDuplex.AddItem(kDuplexOff);
    // The saved preference applies only to a source that comes up with duplex on.
    step(3);
    if (twain.TWAIN_IsDuplexEnabled() == 0) {
      w.cmbDuplex.SetText(kDuplexOff);
      w.lblDupON.SetVisible(false);
      return;
    }
    step(4);
    const bool on = scanner::SavedAs(w.scannerState.iniDuplex, "1");
    twain.TWAIN_EnableDuplex(on ? 1 : 0);
    w.cmbDuplex.SetText(on ? kDuplexOn : kDuplexOff);
    w.lblDupON.SetVisible(on);
  });
}

void frmScanner::cmbDuplex_Click() {
  diagnostics::RunReported("cmbDuplex_Click", [&](diagnostics::Step& step) {
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();
    step(2);
    if (twain.TWAIN_GetDuplexSupport() == 0) {
      cmbDuplex.SetText(kNoDuplex);
      cmbDuplex.SetEnabled(false);
      lblDupON.SetVisible(false);
      scannerState.iniDuplex = "0";
    }
    step(3);
    const std::string shown = cmbDuplex.Text();
    if (base::EqualsIgnoreCase(shown, kDuplexOn)) {
      twain.TWAIN_EnableDuplex(1);
      if (twain.TWAIN_IsDuplexEnabled() != 0) {
        lblDupON.SetVisible(true);
        scannerState.iniDuplex = "1";
      } else {
        // Refused without a message: the list says what the source does.
        cmbDuplex.SetText(kDuplexOff);
        scannerState.iniDuplex = "0";
      }
    } else if (base::EqualsIgnoreCase(shown, kDuplexOff)) {
      step(4);
      twain.TWAIN_EnableDuplex(0);
      lblDupON.SetVisible(false);
      scannerState.iniDuplex = "0";
    }
  });
}

}  // namespace folvex
