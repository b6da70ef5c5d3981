/*
 * Reaches the run's debug log through the diagnostics installed in the port set, so lines logged
 * before a log exists are silently dropped. GenericErrorSub logs the error and then shows a
 * detailed box. A failure while reporting is itself reported once more, and no further. The fatal
 * box records a failing exit status before showing one of three fixed opening paragraphs.
 */
#include "diagnostics/ErrorReport.h"

#include "base/StationError.h"
#include "base/Text.h"
#include "diagnostics/ExitStatus.h"
#include "diagnostics/RunDiagnostics.h"
#include "ports/Ports.h"

namespace folvex::diagnostics {

namespace {

const char* const kParagraphA =
    "There was an error in the FolvexScan Program. Please close Folvex DM and re-start this computer. While Windows "
    "is shutting down, if a message box appears that refers to unprocessed batches, always respond by pressing the "
    "button labelled NO. When Windows has re-started, start Folvex DM and try to scan once more. If the same error "
    "occurs then notify your System Administrator or your Folvex Vendor.";
const char* const kParagraphAStartUp =
    "There was an error initializing the FolvexScan Program. Please close Folvex DM and re-start this computer. "
    "While Windows is shutting down, if a message box appears that refers to unprocessed batches, always respond by "
    "pressing the button labelled NO. When Windows has re-started, start Folvex DM and try to scan once more. If the "
    "same error occurs then notify your System Administrator or your Folvex Vendor.";
const char* const kParagraphB =
    "There was an error in the FolvexScan Program. Please close Folvex Scan and re-start this program. If \"Remote "
    "Scan\" is turned on then make sure that the Remote Scan Path is still available. If the same error occurs then "
    "notify your System Administrator or your Folvex Vendor.";

}  // namespace

cDebug* DebugLog() {
  const diagnostics::RunDiagnostics* run = diagnostics::InstalledRunDiagnostics();
  // Null both when no run diagnostics are installed and before the log object is created.
  return run ? run->debugLog() : nullptr;
}

void LogEntry(int16_t messageType, const std::string& text) {
  if (cDebug* log = DebugLog()) log->Entry(messageType, text);
}

cDebug& CreateDebugLog() {
  RunDiagnostics* run = InstalledRunDiagnostics();
  if (!run) throw base::StationError(base::kErrInternal, "No debug log is installed.");
  return run->CreateDebugLog();
}

namespace {

// One report; a failure of its own steps is reported once more, and that nested report
// stops at its first failure.
void Report(const std::string& procedure, int32_t number, int16_t line, const std::string& description, bool nested) {
  // step records how far the report got, so a failure inside it can be reported with that number
  // as its line.
  int16_t step = 1;
  try {
    Ports().desktop->SetMousePointer(MousePointer::Default);
    step = 2;
    const std::string detail =
        procedure + "." + std::to_string(line) + ": " + std::to_string(number) + " - " + description;
    step = 3;
    // The log line is written before the box, so it is kept even if showing the box fails.
    LogEntry(1, "*** ERROR ***  " + detail);
    step = 4;
    const std::string version = base::VersionText(Ports().platform->Version());
    const std::string text = "Error in " + Ports().platform->ProgramName() + "." + procedure +
                             "\r\nError Number: " + std::to_string(number) + "\r\nError Line: " + std::to_string(line) +
                             "\r\nError Description: " + description + "\r\nDistribution Version " + version +
                             "\r\nDevelopment Version " + version + "\r\nPlease notify your Network Administrator.";
    Ports().desktop->MsgBox(text, vbOKOnly, "Error");
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    // Only the outer report retries. For example, a box that throws at step 4 yields a second
    // report "GenericErrorSub.4: ...", and a failure of that one is dropped.
    if (!nested) Report("GenericErrorSub", error.number, step, error.description, true);
  }
}

}  // namespace

void GenericErrorSub(const std::string& procedure, int32_t number, int16_t line, const std::string& description) {
  Report(procedure, number, line, description, false);
}

void LogWindowError(const std::string& procedure, int16_t line, int32_t number, const std::string& description) {
  LogEntry(1, "*** ERROR *** " + Ports().platform->ProgramName() + ".frmScanner." + procedure + "." +
                  std::to_string(line) + ": " + std::to_string(number) + " - " + description);
}

void ShowFatalErrorBox(FatalParagraph paragraph, const std::string& subroutine, const std::string& detail) {
  // The station closes after this box: the program ends with a failure.
  diagnostics::SetExitStatus(diagnostics::kExitFailure);
  const char* opening = paragraph == FatalParagraph::A            ? kParagraphA
                        : paragraph == FatalParagraph::AAtStartUp ? kParagraphAStartUp
                                                                  : kParagraphB;
  Ports().desktop->MsgBox(std::string(opening) + "\r\n\r\nThe error occurred in subroutine: " + subroutine +
                              "\r\nThe error reported is: " + detail,
                          vbOKOnly, "FolvexScan Error");
}

}  // namespace folvex::diagnostics
