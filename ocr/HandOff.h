#pragma once
// What the station and the OCR programs agree on: the names of the files they exchange.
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

}  // namespace folvex
