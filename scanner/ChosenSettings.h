#pragma once
// What a scanning run asks of the scanner settings before its first page.
namespace folvex {
class frmScanner;
}

namespace folvex::scanner {

// Sends the duplex, colour and resolution the window shows to the scanner, as choosing
// them in their lists does (cmbDuplex_Click, cmbColor_Click, ButtonClick_Resolution
// without ticking text recognition again).
void SendChosenSettings(frmScanner& window);

}  // namespace folvex::scanner
