#pragma once
// What other subsystems ask of the paper settings: the paper size list filled from the
// open source and sent to it.
namespace folvex {
class frmScanner;
}

namespace folvex::scanner {

// Fills cmbPaper from the sizes the source offers and sets the saved size (US Letter
// when the source does not offer it); the size list disabled when it offers none.
void SetPaperSize(frmScanner& window);

}  // namespace folvex::scanner
