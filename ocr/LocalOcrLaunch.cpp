// Starting the local OCR program: at scanner set-up, at a job start and once a second
// while text recognition is locally on.
#include "base/Ports.h"
#include "base/Text.h"
#include "base/window/frmScanner.h"
#include "diagnostics/ErrorReport.h"
#include "ocr/HandOff.h"
#include "ocr/ProcessList.h"
#include "settings/TextFiles.h"

namespace folvex {

// Failures go to the caller, whose handler reports them.
void frmScanner::LaunchLocalOcr(bool atJobStart) {
  if (!EqualsIgnoreCase(sOCRMode, "Local")) return;
  const std::string program = Ports().platform->ProgramFolder() + "/" + kLocalOcrProgram;
  // A missing program is not reported: jobs then wait in the scan work folder.
  if (!Ports().fs->FileExists(program) || ProgramLoaded("FolvexOCR.exe")) return;
  String2File("", sTempSettingsPath + "/" + kRunMarker);
  if (atJobStart) LogEntry(15, "<Scan>  Launch FolvexOCR.  Shell (" + program + ")");
  Ports().platform->StartProgram(program);
}

}  // namespace folvex
