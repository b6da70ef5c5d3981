// The duplex list: filled from the open source and sent to it on the user's choice.
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "scanner/SavedFields.h"
#include "scanner/ScannerSelection.h"
#include "scanner/TwainPort.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {
constexpr const char* kDuplexOn = "Duplex ON";
constexpr const char* kDuplexOff = "Duplex OFF";
constexpr const char* kNoDuplex = "Duplex is not available";
}  // namespace

void frmScanner::SetDuplex() {
  diagnostics::RunReported("SetDuplex", [&](diagnostics::Step& step) {
    const Control::Refill refill(cmbDuplex);  // told once, and only when it shows something else
    ScannerLibrary& twain = scanner::Twain();
    step(1);
    if (twain.TWAIN_GetDuplexSupport() == 0) {
      cmbDuplex.SetText(kNoDuplex);
      cmbDuplex.SetEnabled(false);
      lblDupON.SetVisible(false);
      return;
    }
    step(2);
    cmbDuplex.SetEnabled(true);
    cmbDuplex.Clear();
    cmbDuplex.AddItem(kDuplexOn);
    cmbDuplex.AddItem(kDuplexOff);
    // The saved preference applies only to a source that comes up with duplex on.
    step(3);
    if (twain.TWAIN_IsDuplexEnabled() == 0) {
      cmbDuplex.SetText(kDuplexOff);
      lblDupON.SetVisible(false);
      return;
    }
    step(4);
    const bool on = scanner::SavedAs(iniDuplex, "1");
    twain.TWAIN_EnableDuplex(on ? 1 : 0);
    cmbDuplex.SetText(on ? kDuplexOn : kDuplexOff);
    lblDupON.SetVisible(on);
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
      iniDuplex = "0";
    }
    step(3);
    const std::string shown = cmbDuplex.Text();
    if (base::EqualsIgnoreCase(shown, kDuplexOn)) {
      twain.TWAIN_EnableDuplex(1);
      if (twain.TWAIN_IsDuplexEnabled() != 0) {
        lblDupON.SetVisible(true);
        iniDuplex = "1";
      } else {
        // Refused without a message: the list says what the source does.
        cmbDuplex.SetText(kDuplexOff);
        iniDuplex = "0";
      }
    } else if (base::EqualsIgnoreCase(shown, kDuplexOff)) {
      step(4);
      twain.TWAIN_EnableDuplex(0);
      lblDupON.SetVisible(false);
      iniDuplex = "0";
    }
  });
}

}  // namespace folvex
