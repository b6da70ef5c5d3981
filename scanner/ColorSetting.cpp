// The colour mode list: filled from the pixel types the open source offers, preset from
// the saved preference, and sent to the source on the user's choice.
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

constexpr const char* kBlackAndWhite = "Scan in Black & White";
constexpr const char* kGrayScale = "Scan in GrayScale";
constexpr const char* kColor = "Scan in Color";

// Colour at 24 bits, or at 8 when the source refuses 24.
void SetColorDepth(ScannerLibrary& twain) {
  if (twain.TWAIN_SetBitDepth(24) == 0) twain.TWAIN_SetBitDepth(8);
}

}  // namespace

void scanner::SetColor(frmScanner& w) {
  diagnostics::RunReported("SetColor", [&](diagnostics::Step& step) {
    const Control::Refill refill(w.cmbColor);  // told once, and only when it shows something else
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();
    const CapContainer types = twain.TWAIN_Get(ICAP_PIXELTYPE);
    w.cmbColor.Clear();

    step(2);
    if (CONTAINER_ContainsValue(types, TWPT_BW)) {
      w.cmbColor.AddItem(kBlackAndWhite);
      if (scanner::SavedAs(w.scannerState.iniColor, "0")) {
        twain.TWAIN_SetPixelType(TWPT_BW);
        twain.TWAIN_SetBitDepth(1);
        w.lblMode.SetVisible(false);
      }
    }
    step(3);
    if (CONTAINER_ContainsValue(types, TWPT_GRAY)) {
      w.cmbColor.AddItem(kGrayScale);
      if (scanner::SavedAs(w.scannerState.iniColor, "1")) {
        twain.TWAIN_SetPixelType(TWPT_GRAY);
        twain.TWAIN_SetBitDepth(8);
        w.lblMode.SetVisible(true);
      }
    }
    step(4);
    if (CONTAINER_ContainsValue(types, TWPT_RGB)) {
      w.cmbColor.AddItem(kColor);
      if (scanner::SavedAs(w.scannerState.iniColor, "2")) {
        twain.TWAIN_SetPixelType(TWPT_RGB);
        SetColorDepth(twain);
        w.lblMode.SetVisible(true);
      }
    }

    // The list ends showing what the source really uses.
    step(5);
    switch (twain.TWAIN_GetPixelType()) {
      case TWPT_BW:
        w.lblMode.SetVisible(false);
        w.cmbColor.SetText(kBlackAndWhite);
        w.scannerState.iniColor = "0";
        break;
      case TWPT_RGB:
        w.lblMode.SetVisible(true);
        w.cmbColor.SetText(kColor);
        w.scannerState.iniColor = "2";
        break;
      case TWPT_GRAY:
        w.lblMode.SetVisible(true);
        w.cmbColor.SetText(kGrayScale);
        w.scannerState.iniColor = "1";
        break;
      default:
        break;
    }
  });
}

void frmScanner::cmbColor_Click() {
  diagnostics::RunReported("cmbColor_Click", [&](diagnostics::Step& step) {
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();
    step(2);
    const std::string shown = cmbColor.Text();
    if (base::EqualsIgnoreCase(shown, kBlackAndWhite)) {
      twain.TWAIN_SetPixelType(TWPT_BW);
      twain.TWAIN_SetBitDepth(1);
      lblMode.SetVisible(false);
      scannerState.iniColor = "0";
    } else if (base::EqualsIgnoreCase(shown, kColor)) {
      twain.TWAIN_SetPixelType(TWPT_RGB);
      SetColorDepth(twain);
      lblMode.SetVisible(true);
      scannerState.iniColor = "2";
    } else if (base::EqualsIgnoreCase(shown, kGrayScale)) {
      twain.TWAIN_SetPixelType(TWPT_GRAY);
      twain.TWAIN_SetBitDepth(8);
      lblMode.SetVisible(true);
      scannerState.iniColor = "1";
    }
    // Outside a job the resolution follows the new mode's default.
    step(3);
    if (!cmdCancelScan.Enabled()) scanner::SetResolution(*this);
  });
}

}  // namespace folvex
