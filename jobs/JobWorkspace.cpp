/*
 * Builds the current job's paths from the work folder, the job number and the route, and creates a
 * new job's folder under the first free number.
 */
#include "jobs/JobWorkspace.h"

#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "handoff/HandOff.h"
#include "jobs/JobRoute.h"
#include "jobs/ScanJob.h"
#include "ports/Ports.h"
#include "scanner/ScannerState.h"
#include "settings/StationFolders.h"
#include "window/frmScanner.h"

namespace folvex {

std::string JobFolder(const frmScanner& window) {
  return window.folders.sTempPath + "/job" + std::to_string(window.scanJob.nJobNumber);
}

std::string AcquisitionFile(const frmScanner& window) {
  return window.folders.sTempPath + "/Temp." + window.scannerState.sFileFormat;
}

bool LocalOcrRoute(const frmScanner& window) { return jobs::JobRoute(window) == jobs::Route::Local; }

std::string PageFile(const frmScanner& window, int32_t page) {
  // Local pages get one file each, while every other route writes each page to the same image.tif.
  return JobFolder(window) + (LocalOcrRoute(window) ? "/" + handoff::LocalOcrPageName(page) : "/image.tif");
}

std::string PagesText(int32_t pages) { return "Pages: " + std::to_string(pages); }

namespace jobs {

void CreateJobFolder(frmScanner& window) {
  // Kept for the comparison below, because the folder name changes as nJobNumber is raised.
  const std::string wanted = JobFolder(window);
  for (;;) {
    try {
      Ports().fs->CreateFolder(JobFolder(window));
      break;
    } catch (const base::StationError& e) {
      // Only an existing name is skipped; any other error, or reaching INT32_MAX, goes to the
      // caller. For example, when job5 exists, job6 is tried next.
      if (e.number() != base::kErrFileExists || window.scanJob.nJobNumber == INT32_MAX) throw;
    }
    window.scanJob.nJobNumber += 1;
  }
  if (JobFolder(window) != wanted)
    diagnostics::LogEntry(1,
                          "<Scan>  '" + wanted + "' is left from before; the job takes '" + JobFolder(window) + "'.");
}

}  // namespace jobs

}  // namespace folvex
