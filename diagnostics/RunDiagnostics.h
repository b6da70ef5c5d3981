#pragma once
// What a run of the station records about itself: its debug log (created by
// DebugLogInitialize once the working folder is known), what it has told once, and the
// status the program ends with. The program's composition root owns the one object of a run and installs it in
// the port set as the log port; the free functions of ErrorReport.h and ExitStatus.h
// reach it there.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "diagnostics/DebugLog.h"
#include "ports/Log.h"

namespace folvex::diagnostics {

class RunDiagnostics final : public Log {
 public:
  // Writes one line to the debug log, if there is one yet.
  void Entry(int16_t messageType, const std::string& text) override;

  cDebug* debugLog() const { return debugLog_.get(); }
  // Creates the debug log afresh (dropping an earlier one).
  cDebug& CreateDebugLog();

  // True the first time the run asks about what: a report told once a run.
  bool FirstTime(const std::string& what) { return told_.insert(what).second; }

  int exitStatus() const { return exitStatus_; }
  void SetExitStatus(int status) { exitStatus_ = status; }

 private:
  std::unique_ptr<cDebug> debugLog_;
  std::set<std::string> told_;
  int exitStatus_ = 0;
};

// The run's diagnostics installed in the port set; null when the log port is none
// (or another program's).
RunDiagnostics* InstalledRunDiagnostics();

// True the first time this run asks about what (RunDiagnostics::FirstTime); always true
// without run diagnostics installed.
bool FirstTimeThisRun(const std::string& what);

}  // namespace folvex::diagnostics
