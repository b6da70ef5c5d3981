#pragma once
// What other subsystems ask of the OCR status: txtOCR brought up to date.
namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// Shows the local OCR program's status file in txtOCR (mode Local), adds "Job has been
// queued" once the remote OCR service has taken the queued job (mode Remote), and clears
// an "Error in Batch" the local OCR program left in Run.000.
void UpdateMessage(frmScanner& window);

}  // namespace folvex::ocr
