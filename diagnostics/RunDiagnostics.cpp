/*
 * Implements the run's diagnostics object and finds it again in the port set, through its log
 * port.
 */
#include "diagnostics/RunDiagnostics.h"

#include "ports/Ports.h"

namespace folvex::diagnostics {

void RunDiagnostics::Entry(int16_t messageType, const std::string& text) {
  if (debugLog_) debugLog_->Entry(messageType, text);
}

cDebug& RunDiagnostics::CreateDebugLog() {
  debugLog_ = std::make_unique<cDebug>();
  return *debugLog_;
}

// dynamic_cast gives null when the log port is empty or is some other Log.
RunDiagnostics* InstalledRunDiagnostics() { return dynamic_cast<RunDiagnostics*>(Ports().log); }

bool FirstTimeThisRun(const std::string& what) {
  RunDiagnostics* run = InstalledRunDiagnostics();
  return !run || run->FirstTime(what);
}

}  // namespace folvex::diagnostics
