#pragma once
// What the station and the OCR programs agree on: the names of the files they exchange
// and the captions of lblOCR that tell whether text recognition is on.
#include "base/Text.h"
#include "base/window/frmScanner.h"
#include "jobs/JobMarkers.h"  // the end and cancel markers of a job folder

namespace folvex {

// In the program folder.
inline constexpr const char* kLocalOcrProgram = "FolvexOcr.exe";
// In the working folder sTempSettingsPath.
inline constexpr const char* kRunMarker = "Run.000";
inline constexpr const char* kOcrMessageFile = "MessageSC.txt";
// In a job folder.
inline constexpr const char* kJobTicket = "Jobfile.dat";
// In a user's queue folder under the watch folder.
inline constexpr const char* kQueueMarker = "Message.msg";

// Text recognition is on for the jobs that follow.
inline bool TextRecognitionOn(const frmScanner& form) {
  return ContainsIgnoreCase(form.lblOCR.Text(), "Text Recognition is ON");
}
// Text recognition is on, by the local OCR program.
inline bool TextRecognitionLocallyOn(const frmScanner& form) {
  return ContainsIgnoreCase(form.lblOCR.Text(), "Text Recognition is ON/Local");
}

}  // namespace folvex
