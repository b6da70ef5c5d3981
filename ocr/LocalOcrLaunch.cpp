// Starting the local OCR program: at scanner set-up, at a job start and once a second
// while text recognition is locally on.
#include <optional>

#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "handoff/HandOff.h"
#include "ocr/LocalOcrLaunch.h"
#include "ocr/OcrState.h"
#include "ocr/ProcessList.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

void TellStartFailed(const std::string& program, const base::StationError& error) {
  diagnostics::LogEntry(1, "<LaunchLocalOcr>  FolvexOcr.exe could not be started.  Program='" + program + "'   " +
                               std::to_string(error.number()) + " - " + error.description());
  Ports().desktop->MsgBox(
      "The local OCR program " + program + " could not be started: " + error.description() +
          ".\r\n\r\nIt must be a program for this computer (a Linux program, or a script whose first line starts "
          "with \"#!\") that may be executed. Jobs for text recognition wait in the scan work folder; the station "
          "tries again once the program file has been changed. Otherwise, consult with your System Administrator.",
      vbOKOnly, "OCR Program Not Started");
}

}  // namespace

namespace ocr {

// Failures other than the start itself go to the caller, whose handler reports them.
void LaunchLocalOcr(frmScanner& w, bool atJobStart) {
  if (w.ocrState.sOCRMode != OcrMode::Local) return;
  const std::string program = Ports().platform->ProgramFolder() + "/" + handoff::kLocalOcrProgram;
  // A missing program is not reported: jobs then wait in the scan work folder.
  if (!Ports().fs->FileExists(program) || ProgramLoaded("FolvexOCR.exe")) return;
  ProgramVersions& failed = w.ocrState.failedStarts;
  const std::optional<settings::FileVersion> stamp = settings::VersionOf(program);
  if (const auto known = failed.find(program); known != failed.end() && known->second == stamp) return;
  String2File("", w.folders.sTempSettingsPath + "/" + handoff::kRunMarker);
  if (atJobStart) diagnostics::LogEntry(15, "<Scan>  Launch FolvexOCR.  Shell (" + program + ")");
  try {
    Ports().platform->StartProgram(program);
    failed.erase(program);
  } catch (const base::StationError& error) {
    // Recorded before the box: ticks that run while it is open do not try again.
    failed[program] = stamp;
    TellStartFailed(program, error);
  }
}

}  // namespace ocr

}  // namespace folvex
