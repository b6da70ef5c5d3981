// The resolution list: filled from the open source and switched to the colour mode's
// default; the marker beside it, the OCR availability at 200 dpi and the warning above
// 300 dpi.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/AppTitle.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "ocr/OcrState.h"
#include "ports/Ports.h"
#include "scanner/ResolutionSetting.h"
#include "scanner/SavedFields.h"
#include "scanner/ScannerSelection.h"
#include "scanner/ScannerSettings.h"
#include "scanner/ScannerState.h"
#include "scanner/TwainPort.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

// A resolution as decimal text: whole numbers without decimals.
std::string DpiText(double dpi) {
  char buffer[32];
  // %g drops trailing zeros and keeps six significant digits: 200 gives "200", 150.5 gives
  // "150.5".
  std::snprintf(buffer, sizeof buffer, "%g", dpi);
  return buffer;
}

std::string Shown(double dpi) { return DpiText(dpi) + " dpi Resolution"; }

// Sources by that maker scan black and white at the saved resolution, 200 dpi being
// their default.
bool IsKofax(ScannerLibrary& twain) { return base::ContainsIgnoreCase(twain.TWAIN_SourceNameVB(), "KOFAX"); }

}  // namespace

void scanner::SetResolution(frmScanner& w) {
  diagnostics::RunReported("SetResolution", [&](diagnostics::Step& step) {
    const Control::Refill refill(w.cmbResolution);  // told once, and only when it shows something else
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();
    w.cmbResolution.Clear();

    step(2);
    CapContainer offered;
    if (twain.TWAIN_IsCapAvailable(ICAP_XRESOLUTION) != 0) {
      offered = twain.TWAIN_Get(ICAP_XRESOLUTION);
      // Only the eleven steps from 100 to 600 in 50s that the source lists are offered.
      for (int n = 100; n <= 600; n += 50) {
        if (!CONTAINER_ContainsValue(offered, n)) continue;
        w.cmbResolution.AddItem(Shown(n));
        // The saved resolution is made current while filling, when the source offers it.
        if (n == base::Val(w.scannerState.iniResolution)) twain.TWAIN_SetCurrentResolution(n);
      }
    }

    step(3);
    const double current = twain.TWAIN_GetCurrentResolution();
    double r0 = base::Val(w.scannerState.iniResolution);
    // The source's current resolution wins over the saved one, and the saved value follows it.
    if (current != r0) {
      r0 = current;
      w.scannerState.iniResolution = DpiText(current);
    }
    double r = r0;

    step(4);
    const double color = base::Val(w.scannerState.iniColor);
    // iniColor "1" (gray) or "2" (colour) shows 200; the source is switched only when it offers
    // 200.
    if (color > 0) {
      r = 200;
      if (r0 != 200 && CONTAINER_ContainsValue(offered, 200)) {
        twain.TWAIN_SetCurrentResolution(200);
        w.scannerState.iniResolution = "200";
      }
    }
    step(5);
    // In black and white, Kofax sources keep r0 and others aim for 300. The step only ever lowers:
    // saved 400 on another source sets 300 when offered, while saved 200 is left at 200 even
    // though 300 is shown.
    if (color == 0) {
      if (IsKofax(twain)) {
        diagnostics::LogEntry(15, "<SetResolution>  Using 'Kofax'");
      } else {
        r = 300;
      }
      if (r0 > r && CONTAINER_ContainsValue(offered, r)) {
        twain.TWAIN_SetCurrentResolution(r);
        w.scannerState.iniResolution = DpiText(r);
      }
    }

    step(6);
    w.cmbResolution.SetText(Shown(r));
    // flag true ticks text recognition when it is on and r is at least 200.
    scanner::SetResLabel(w, static_cast<int32_t>(std::lround(r)), true);
  });
}

void frmScanner::cmbResolution_Click() {
  diagnostics::RunReported("cmbResolution_Click", [&](diagnostics::Step& step) {
    step(1);
    scanner::ButtonClick_Resolution(*this, true);
  });
}

namespace scanner {

void ButtonClick_Resolution(frmScanner& w, bool flag) {
  diagnostics::RunReported("ButtonClick_Resolution", [&](diagnostics::Step& step) {
    step(1);
    // The number at the start of the shown text, for example 300 from "300 dpi Resolution".
    const double r = base::Val(w.cmbResolution.Text());
    // Saved before the scanner is asked, so the value stays saved even if the scanner refuses it.
    w.scannerState.iniResolution = DpiText(r);

    step(2);
    scanner::CheckTwainSource();
    const int accepted = scanner::Twain().TWAIN_SetResolution(r);

    step(3);
    if (accepted == 1) {
      if (r >= 200) {
        w.chkOCR.SetEnabled(true);
        w.lblRes.SetVisible(false);
      } else {
        w.chkOCR.SetValue(0);
        w.chkOCR.SetEnabled(false);
        w.lblRes.SetVisible(true);
      }
    } else {
      step(4);
      Ports().desktop->MsgBox(
          "The selected scanner did not accept the request for change in resolution. Try using \"Scan with "
          "Options\" instead.",
          vbCritical, "Scanner Error");
    }

    step(5);
    // Runs even after a refusal, using the requested value.
    scanner::SetResLabel(w, static_cast<int32_t>(std::lround(r)), flag);
  });
}

}  // namespace scanner

void scanner::SetResLabel(frmScanner& w, int32_t resolution, bool flag) {
  diagnostics::RunReported("SetResLabel", [&](diagnostics::Step& step) {
    step(1);
    // A value of zero or less hides the marker and skips the recognition and warning steps.
    if (resolution <= 0) {
      w.lblRes300.SetVisible(false);
      return;
    }

    step(2);
    bool nonDefault = false;
    // Kofax sources default to 200 in every mode; other sources default to 300 in black and white
    // and 200 in gray or colour. Any other iniColor leaves the marker hidden.
    if (IsKofax(scanner::Twain())) {
      nonDefault = resolution != 200;
    } else if (scanner::SavedAs(w.scannerState.iniColor, "0")) {
      nonDefault = resolution != 300;
    } else if (scanner::SavedAs(w.scannerState.iniColor, "1") || scanner::SavedAs(w.scannerState.iniColor, "2")) {
      nonDefault = resolution != 200;
    }
    w.lblRes300.SetVisible(nonDefault);

    // Text recognition needs at least 200 dpi.
    step(3);
    if (w.ocrState.sOCRMode != ocr::OcrMode::Off) {
      if (resolution < 200) {
        w.chkOCR.SetValue(0);
        w.lblRes.SetVisible(true);
        w.txtOCR.SetLocked(true);
        w.chkOCR.SetEnabled(false);
        w.txtOCR.SetEnabled(false);
      } else {
        w.chkOCR.SetEnabled(true);
        // Only a user's choice passes flag true; SendChosenSettings passes false, so it does not
        // tick recognition again.
        if (flag) w.chkOCR.SetValue(1);
      }
    }

    step(4);
    // For example, 400 dpi warns and 300 dpi does not.
    if (resolution > 300)
      Ports().desktop->MsgBox("Warning - The scanner has been set for " + std::to_string(resolution) +
                                  " dpi. Scanning at more that 300 dpi is not recommended because it will result in a "
                                  "larger file size, the scanner will run more slowly and there will be little "
                                  "improvement in clarity.",
                              vbOKOnly, base::kAppTitle);
  });
}

}  // namespace folvex
