#include "scanner/ChosenSettings.h"

#include "base/window/frmScanner.h"
#include "scanner/ResolutionSetting.h"

namespace folvex::scanner {

// Each handler reports its own failures; the next one runs whatever happened.
void SendChosenSettings(frmScanner& window) {
  window.cmbDuplex_Click();
  window.cmbColor_Click();
  ButtonClick_Resolution(window, false);
}

}  // namespace folvex::scanner
