#pragma once
// What other subsystems ask of the resolution setting: the chosen resolution sent to
// the scanner.
namespace folvex {
class frmScanner;
}

namespace folvex::scanner {

// Sends the resolution cmbResolution shows to the source; below 200 dpi text
// recognition is unticked and disabled. Then SetResLabel: the marker beside the list,
// and with flag set text recognition ticked again at 200 dpi or more.
void ButtonClick_Resolution(frmScanner& window, bool flag);

}  // namespace folvex::scanner
