// The OCR language's option buttons: each sets the language and clears the other.
#include "ocr/OcrLanguage.h"

#include "diagnostics/Reported.h"
#include "ocr/OcrState.h"
#include "window/frmScanner.h"

namespace folvex {

void frmScanner::optEnglish_Click() {
  diagnostics::RunReported("optEnglish_Click", [&](diagnostics::Step& step) {
    step(1);
    ocrState.sOCRLanguage = "English";
    optFrench.SetValue(0);
  });
}

void frmScanner::optFrench_Click() {
  diagnostics::RunReported("optFrench_Click", [&](diagnostics::Step& step) {
    step(1);
    ocrState.sOCRLanguage = "French";
    optEnglish.SetValue(0);
  });
}

void ocr::TakeLanguageFromOptions(frmScanner& window) {
  window.ocrState.sOCRLanguage = window.optEnglish.Value() == 1 ? "English" : "French";
}

}  // namespace folvex
