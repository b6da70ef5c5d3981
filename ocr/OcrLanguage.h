#pragma once
// The language of the text the OCR side reads: "English" or "French", as the two option
// buttons choose it.
namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// Takes the language the option buttons show (English when its button is set, else
// French).
void TakeLanguageFromOptions(frmScanner& window);

}  // namespace folvex::ocr
