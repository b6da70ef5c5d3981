#pragma once
// The OCR mode, chosen once at start-up (ChooseOcrMode): Off when no OCR program is
// installed, Local for the local OCR program, Remote for the remote OCR service.
#include <string>

#include "window/WindowState.h"

namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// The mode as the log shows it: "Off", "Local" or "Remote"; empty while Unchosen.
std::string OcrModeName(OcrMode mode);

// The route a job starting now would take (jobs/JobRoute.h), from the OCR mode and the
// "Text Recognition" box as they are now: Off when the box is unticked or the mode is
// Off, else the mode's; None while no mode is chosen.
jobs::Route ChosenRoute(const frmScanner& window);
// Text recognition is on for a job starting now: the chosen route is Local or Remote
// (lblOCR then reads "Text Recognition is ON/Local" or ".../Remote").
bool TextRecognitionOn(const frmScanner& window);

}  // namespace folvex::ocr
