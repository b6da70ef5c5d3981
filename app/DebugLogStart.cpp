/*
 * Places the program's debug log under the working folder and starts it. The step numbers record
 * how far the start got, and any exception goes to GenericErrorSub with the last step reached
 * instead of leaving the function.
 */
#include "app/DebugLogStart.h"

#include <cstdint>
#include <string>

#include "base/StationError.h"
#include "base/Text.h"
#include "diagnostics/ErrorReport.h"
#include "jobs/FileSystemHelpers.h"
#include "ports/Ports.h"
#include "settings/SpecialFolders.h"

namespace folvex {

std::string DebugLogFolder(const std::string& workingFolder) {
  // For working folder "/w" and program "P" this gives "/w/P/Log Files".
  return workingFolder + "/" + Ports().platform->ProgramName() + "/Log Files";
}

void DebugLogInitialize() {
  int16_t step = 1;
  try {
    diagnostics::cDebug& log = diagnostics::CreateDebugLog();
    step = 2;
    std::string logFolder;
    step = 3;
    const std::string workingFolder = GetTempSettingsPath();
    Platform& platform = *Ports().platform;
    // Without a working folder the log keeps the folder it was created with, beside
    // the program: folders built on empty text would lie at the file-system root.
    if (!base::Trim(workingFolder).empty()) {
      step = 4;
      const std::string program = platform.ProgramName();
      // The program folder is made before its Log Files child, one level per call.
      fsoCreateFolder(workingFolder, program);
      step = 5;
      const std::string programFolder = workingFolder + "/" + program;
      step = 6;
      fsoCreateFolder(programFolder, "Log Files");
      step = 7;
      logFolder = DebugLogFolder(workingFolder);
    }
    step = 8;
    platform.Randomize(platform.SecondsSinceMidnight());
    // The instance number is Rnd() times 9999999, truncated toward zero, drawn after seeding from
    // the seconds since midnight.
    const std::string instance = base::NumberText(static_cast<double>(static_cast<int64_t>(platform.Rnd() * 9999999)));
    step = 9;
    if (!logFolder.empty()) log.SetPath(logFolder);
    log.SetApplicationInstanceID(instance);
    log.InitLog();
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    diagnostics::GenericErrorSub("DebugLogInitialize", error.number, step, error.description);
  }
}

}  // namespace folvex
