#pragma once
// What other subsystems ask of the local OCR program's launcher.
namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// Starts the local OCR program when the mode is Local, its program file is present and
// it is not running; atJobStart adds the launch log line of a job start. A program file
// that could not be started is told once, and tried again once it has changed.
void LaunchLocalOcr(frmScanner& window, bool atJobStart);

}  // namespace folvex::ocr
