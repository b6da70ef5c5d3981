#pragma once
// What the station and the OCR programs agree on: the names of the files they exchange.
// PEER-FIXED: every name here is read by the OCR programs; rename none of them alone.
#include <string>

#include "handoff/JobMarkers.h"  // the end and cancel markers of a job folder

namespace folvex::handoff {

// In the program folder.
inline constexpr const char* kLocalOcrProgram = "FolvexOcr.exe";
// In the working folder sTempSettingsPath.
inline constexpr const char* kRunMarker = "Run.000";
inline constexpr const char* kOcrMessageFile = "MessageSC.txt";
// In a job folder.
inline constexpr const char* kJobTicket = "Jobfile.dat";
// Page n (from 1) of a job folder handed to the local OCR program.
inline std::string LocalOcrPageName(int page) { return "image-" + std::to_string(page) + ".tif"; }
// In a user's queue folder under the watch folder: the marker that the queued images
// are whole, and the name an untitled job's image is queued under.
inline constexpr const char* kQueueMarker = "message.msg";
inline constexpr const char* kRemoteOcrImageStem = "ScannerRemoteOCR";

}  // namespace folvex::handoff
