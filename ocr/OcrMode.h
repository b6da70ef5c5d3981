#pragma once
// The OCR mode, chosen once at start-up (ChooseOcrMode): Off when no OCR program is
// installed, Local for the local OCR program, Remote for the remote OCR service.
#include <string>

namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// Unchosen until start-up chooses.
enum class OcrMode { Unchosen, Off, Local, Remote };

// The mode as the log shows it: "Off", "Local" or "Remote"; empty while Unchosen.
std::string OcrModeName(OcrMode mode);

// The OCR a job starting now would have (its route, jobs/JobRoute.h), from the OCR mode
// and the "Text Recognition" box as they are now: Off when the box is unticked, else the
// mode (Unchosen while no mode is chosen).
OcrMode ChosenMode(const frmScanner& window);
// Text recognition is on for a job starting now: the chosen mode is Local or Remote
// (lblOCR then reads "Text Recognition is ON/Local" or ".../Remote").
bool TextRecognitionOn(const frmScanner& window);

}  // namespace folvex::ocr
