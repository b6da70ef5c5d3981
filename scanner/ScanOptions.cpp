// The options that shape a job without being sent to the scanner: "Scan with Options"
// and the two trimming boxes (the OCR language is ocr/OcrLanguage.cpp's).
#include "diagnostics/Reported.h"
#include "scanner/ScannerState.h"
#include "window/frmScanner.h"

namespace folvex {

void frmScanner::chkScanOptions_Click() {
  diagnostics::RunReported("chkScanOptions_Click", [&](diagnostics::Step& step) {
    step(1);
    scannerState.bScanWithOptions = chkScanOptions.Value() == 1;
  });
}

// The trimming boxes are read when the job ticket is written; they do not clear each
// other.
void frmScanner::chkAutoTrim_Click() {}
void frmScanner::chkTrimToSize_Click() {}

}  // namespace folvex
