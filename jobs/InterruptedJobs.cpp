/*
 * Rescues at start-up the jobs a stopped station left open in the scan work folder.
 * RecoverInterruptedJobs walks its folders, skips those without a job number or not in the Open
 * state, deletes a leftover already copied at an earlier start, and moves the rest with
 * KeepJobInErrorFolder. Each job's outcome is logged, and the user gets at most two boxes: one
 * naming the folders kept, one naming the jobs that stay, with their errors.
 */
#include "jobs/InterruptedJobs.h"

#include <cstdint>
#include <vector>

#include "base/AppTitle.h"
#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "diagnostics/Reported.h"
#include "handoff/DocumentNames.h"
#include "jobs/ErrorFolder.h"
#include "ocr/ScanWorkFolder.h"
#include "ports/Ports.h"

namespace folvex {

namespace {

// A job left in the work folder, with the error that stopped its move.
struct NotRescued {
  std::string jobFolder;
  base::ErrorReport error;
};

std::string NotRescuedText(const std::vector<NotRescued>& jobs, const std::string& errorPath) {
  // One job gives "A scan job could not be rescued" and "its pages"; three give "3 scan jobs could
  // not be rescued" and "their pages".
  const bool one = jobs.size() == 1;
  std::string text = one ? std::string("A scan job could not be rescued")
                         : std::to_string(jobs.size()) + " scan jobs could not be rescued";
  text += ": the program was stopped before " + std::string(one ? "it was" : "they were") + " closed, and " +
          (one ? "its" : "their") + " pages could not be moved to the error folder " + errorPath +
          ".\r\n\r\nThe pages are still in:";
  for (const NotRescued& job : jobs)
    text += "\r\n" + job.jobFolder + " (" + std::to_string(job.error.number) + " - " + job.error.description + ")";
  text += "\r\n\r\nThey stay there, and the program tries again when it next starts.";
  return text;
}

std::string RescuedText(const std::vector<std::string>& kept) {
  std::string text = "The station was stopped while a scan job was open. Its pages were kept in:";
  for (const std::string& folder : kept) text += "\r\n" + folder;
  return text + "\r\n\r\nScan the job again, or build its PDF from the image.tif there with folvex-pdf.";
}

}  // namespace

void RecoverInterruptedJobs(const std::string& tempPath, const std::string& errorPath) {
  FileSystem& fs = *Ports().fs;
  // No work folder set, or none there: nothing can have been interrupted.
  if (tempPath.empty() || !fs.FolderExists(tempPath)) return;
  std::vector<NotRescued> notRescued;
  std::vector<std::string> rescued;
  for (const std::string& folder : fs.ListFolders(tempPath)) {
    const int32_t number = handoff::JobNumberOf(folder);
    const std::string jobFolder = tempPath + "/" + folder;
    // A negative number means the folder name is not a job's; it is left alone.
    if (number < 0) continue;
    try {
      // Only a job in the Open state is rescued; any other state is left as it is.
      if (ocr::StateOfJobFolder(fs.ListFiles(jobFolder)) != ocr::JobFolderState::Open) continue;
    } catch (...) {
      continue;  // a folder that cannot be read cannot be moved either; it stays
    }
    if (const std::string earlier = jobs::EarlierCopyOf(jobFolder, errorPath); !earlier.empty()) {
      diagnostics::LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' was kept in '" + earlier +
                                   "' at an earlier start; what is left of it is not copied again.");
      // The copy is whole, so the leftover goes; a failed delete is ignored, and the next start
      // finds and tests it again.
      diagnostics::IgnoringFailure([&] { fs.DeleteFolder(jobFolder); });
      continue;
    }
    try {
      // No PDF exists at start-up, so only the folder moves, with the job's own number as the
      // first job<M> tried.
      const std::string kept = KeepJobInErrorFolder(jobFolder, "", errorPath, number);
      diagnostics::LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' was kept in '" + kept + "'.");
      rescued.push_back(kept);
    } catch (...) {
      const base::ErrorReport error = base::DescribeCurrentException();
      diagnostics::LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' could not be kept in '" +
                                   errorPath + "': " + std::to_string(error.number) + " - " + error.description +
                                   ". It stays in '" + jobFolder + "'.");
      notRescued.push_back({jobFolder, error});
    }
  }
  // Told once: the next start finds these jobs no more.
  if (!rescued.empty())
    Ports().desktop->MsgBox(RescuedText(rescued), vbOKOnly + vbInformation, "Unfinished Scan Job Kept");
  if (!notRescued.empty())
    Ports().desktop->MsgBox(NotRescuedText(notRescued, errorPath), vbOKOnly + vbExclamation, base::kAppTitle);
}

}  // namespace folvex
