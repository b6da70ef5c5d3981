/*
 * Names a job's documents: the next numbered "Scanner-<n>" stem from a folder's listing, a free
 * file name for a base and an extension, and a job name made from a typed title. GetJobName gives
 * the closing job its numbered stem and, when that fails, keeps the job and closes the window.
 */
#include "jobs/JobNames.h"

#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "jobs/ErrorFolder.h"
#include "jobs/FileSystemHelpers.h"
#include "jobs/ScanJob.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "window/frmScanner.h"

namespace folvex {

std::string NextScannerJobStem(const std::string& folder) {
  return handoff::NextScannerStem(Ports().fs->ListFiles(folder));
}

void jobs::GetJobName(frmScanner& w) {
  diagnostics::Step step;
  try {
    step(1);
    // Set first so that, when listing the folder throws, the job still carries a numbered stem
    // while it is kept.
    w.scanJob.sJobName.Number("Scanner-1");
    step(2);
    w.scanJob.sJobName.Number(NextScannerJobStem(w.folders.sTargetPath));
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    // Only the close asks for a job name: its job must not be lost with the program.
    const std::string kept = KeepJobOfFailedClose(w, "");
    diagnostics::ShowFatalErrorBox(diagnostics::FatalParagraph::A, "GetJobName",
                                   std::to_string(error.number) + " - " + error.description + kept);
    w.Unload();
  }
}

std::string getUniqueFileName(const std::string& folder, const std::string& base, const std::string& extension,
                              bool alwaysNumber) {
  std::string name;
  // When a failure is reported the lambda stops early, name stays empty, and that empty text is
  // what the caller gets.
  diagnostics::RunReported("getUniqueFileName", [&](diagnostics::Step& step) {
    step(1);
    const std::string plain = base + "." + extension;
    if (!fsoFileExists(folder + "/" + plain, false, false) && !alwaysNumber) {
      name = plain;
      return;
    }
    step(2);
    for (int k = 1; k <= 999; ++k) {
      const std::string numbered = handoff::NumberedName(base, k, extension);
      if (!fsoFileExists(folder + "/" + numbered, false, false)) {
        name = numbered;
        return;
      }
    }
    // All 999 numbered names are taken, so the plain name is answered even if that file exists.
    step(3);
    name = plain;
  });
  return name;
}

namespace jobs {

JobName TypedJobName(const std::string& title) { return JobName(title, handoff::SafeFileName(title)); }

}  // namespace jobs

}  // namespace folvex
