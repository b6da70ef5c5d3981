#pragma once
// The status the program ends with. A close by the person at the station ends it with
// 0; an end the station could not avoid (no server path, no inboxes, no scanner, a
// fatal error box) with 1, so that a script or a desktop session that started it sees
// the failure. The log line of such an end names what was looked for and the command
// that tells more.
#include <string>

namespace folvex::diagnostics {

inline constexpr int kExitFailure = 1;
// The administrator's command that says what this account's station will use.
inline constexpr const char* kSetupCheckCommand = "folvex-scan-setup check";

// 0 unless an end of the program was recorded as a failure (kept by the run's
// diagnostics in the port set, diagnostics/RunDiagnostics.h).
int ExitStatus();
void SetExitStatus(int status);

// Start-up cannot go on: logs "*** ERROR ***  <procedure>  " + text + the hint to run
// the setup check (message type 1) and makes the exit status a failure.
void ReportFatalStartUpEnd(const std::string& procedure, const std::string& text);

}  // namespace folvex::diagnostics
