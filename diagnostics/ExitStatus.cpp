/*
 * Keeps the program's exit status in the installed run diagnostics, reading 0 and ignoring writes
 * when none are installed, and logs the fatal start-up line.
 */
#include "diagnostics/ExitStatus.h"

#include "diagnostics/ErrorReport.h"
#include "diagnostics/RunDiagnostics.h"

namespace folvex::diagnostics {

int ExitStatus() {
  const RunDiagnostics* run = InstalledRunDiagnostics();
  return run ? run->exitStatus() : 0;
}

void SetExitStatus(int status) {
  if (RunDiagnostics* run = InstalledRunDiagnostics()) run->SetExitStatus(status);
}

void ReportFatalStartUpEnd(const std::string& procedure, const std::string& text) {
  // Logged as message type 1, the lowest, so it passes any level filter of 1 or more.
  LogEntry(1, "*** ERROR ***  <" + procedure + ">  " + text + " The program ends. Run '" + kSetupCheckCommand +
                  "' to see what this account's station uses.");
  SetExitStatus(kExitFailure);
}

}  // namespace folvex::diagnostics
