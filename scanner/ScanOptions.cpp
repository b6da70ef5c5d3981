// The options that shape a job without being sent to the scanner: "Scan with Options",
// the two trimming boxes and the OCR language.
#include "diagnostics/Reported.h"
#include "window/frmScanner.h"

namespace folvex {

void frmScanner::chkScanOptions_Click() {
  diagnostics::RunReported("chkScanOptions_Click", [&](diagnostics::Step& step) {
    step(1);
    bScanWithOptions = chkScanOptions.Value() == 1;
  });
}

// The trimming boxes are read when the job ticket is written; they do not clear each
// other.
void frmScanner::chkAutoTrim_Click() {}
void frmScanner::chkTrimToSize_Click() {}

void frmScanner::optEnglish_Click() {
  diagnostics::RunReported("optEnglish_Click", [&](diagnostics::Step& step) {
    step(1);
    sOCRLanguage = "English";
    optFrench.SetValue(0);
  });
}

void frmScanner::optFrench_Click() {
  diagnostics::RunReported("optFrench_Click", [&](diagnostics::Step& step) {
    step(1);
    sOCRLanguage = "French";
    optEnglish.SetValue(0);
  });
}

}  // namespace folvex
