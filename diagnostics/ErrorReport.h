#pragma once
// The one way the station reports an unexpected failure, the program's one debug log,
// and the fatal-error boxes after which the station closes.
#include <cstdint>
#include <string>

#include "diagnostics/DebugLog.h"

namespace folvex::diagnostics {

// The log object of the run's diagnostics (diagnostics/RunDiagnostics.h) in the port
// set; null before DebugLogInitialize (app/DebugLogStart.h).
cDebug* DebugLog();
// Creates the program's log object afresh (dropping an earlier one) and gives it;
// throws when the port set holds no run diagnostics.
cDebug& CreateDebugLog();
// Writes one line through the program's log, if there is one yet.
void LogEntry(int16_t messageType, const std::string& text);

// Logs "*** ERROR ***  <procedure>.<line>: <number> - <description>" and shows the
// plain "Error" box naming the program, procedure, number, line and description.
void GenericErrorSub(const std::string& procedure, int32_t number, int16_t line, const std::string& description);

// Logs "*** ERROR *** <program>.frmScanner.<procedure>.<line>: <number> - <description>"
// (message type 1): the line of the window procedures that report a failure their own way.
void LogWindowError(const std::string& procedure, int16_t line, int32_t number, const std::string& description);

enum class FatalParagraph { A, AAtStartUp, B };
// The "FolvexScan Error" box: the opening paragraph, the subroutine and the detail.
void ShowFatalErrorBox(FatalParagraph paragraph, const std::string& subroutine, const std::string& detail);

}  // namespace folvex::diagnostics
