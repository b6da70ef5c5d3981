#include "scanner/ChosenSettings.h"

#include "scanner/ResolutionSetting.h"
#include "window/frmScanner.h"

namespace folvex::scanner {

// Each handler reports its own failures; the next one runs whatever happened.
void SendChosenSettings(frmScanner& window) {
  window.cmbDuplex_Click();
  window.cmbColor_Click();
  ButtonClick_Resolution(window, false);
}

}  // namespace folvex::scanner
