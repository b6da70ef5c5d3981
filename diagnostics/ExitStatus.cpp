#include "diagnostics/ExitStatus.h"

#include "diagnostics/ErrorReport.h"

namespace folvex::diagnostics {

namespace {
int exitStatus = 0;
}

int ExitStatus() { return exitStatus; }

void SetExitStatus(int status) { exitStatus = status; }

void ReportFatalStartUpEnd(const std::string& procedure, const std::string& text) {
  LogEntry(1, "*** ERROR ***  <" + procedure + ">  " + text + " The program ends. Run '" + kSetupCheckCommand +
                  "' to see what this account's station uses.");
  SetExitStatus(kExitFailure);
}

}  // namespace folvex::diagnostics
