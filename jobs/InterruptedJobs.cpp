#include "jobs/InterruptedJobs.h"

#include <cstdint>
#include <vector>

#include "base/AppTitle.h"
#include "base/Ports.h"
#include "diagnostics/ErrorReport.h"
#include "diagnostics/Reported.h"
#include "diagnostics/StationError.h"
#include "jobs/ErrorFolder.h"
#include "jobs/ScanWorkFolder.h"

namespace folvex {

namespace {

struct NotRescued {
  std::string jobFolder;
  ErrorReport error;
};

std::string NotRescuedText(const std::vector<NotRescued>& jobs, const std::string& errorPath) {
  const bool one = jobs.size() == 1;
  std::string text = one ? std::string("A scan job could not be rescued") :
                           std::to_string(jobs.size()) + " scan jobs could not be rescued";
  text += ": the program was stopped before " + std::string(one ? "it was" : "they were") +
          " closed, and " + (one ? "its" : "their") + " pages could not be moved to the error folder " + errorPath +
          ".\r\n\r\nThe pages are still in:";
  for (const NotRescued& job : jobs)
    text += "\r\n" + job.jobFolder + " (" + std::to_string(job.error.number) + " - " + job.error.description + ")";
  text += "\r\n\r\nThey stay there, and the program tries again when it next starts.";
  return text;
}

}  // namespace

void RecoverInterruptedJobs(const std::string& tempPath, const std::string& errorPath) {
  FileSystem& fs = *Ports().fs;
  if (tempPath.empty() || !fs.FolderExists(tempPath)) return;
  std::vector<NotRescued> notRescued;
  for (const std::string& folder : fs.ListFolders(tempPath)) {
    const int32_t number = jobs::JobNumberOf(folder);
    const std::string jobFolder = tempPath + "/" + folder;
    if (number < 0) continue;
    try {
      if (jobs::StateOfJobFolder(fs.ListFiles(jobFolder)) != jobs::JobFolderState::Open) continue;
    } catch (...) {
      continue;  // a folder that cannot be read cannot be moved either; it stays
    }
    if (const std::string earlier = jobs::EarlierCopyOf(jobFolder, errorPath); !earlier.empty()) {
      LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' was kept in '" + earlier +
                      "' at an earlier start; what is left of it is not copied again.");
      IgnoringFailure([&] { fs.DeleteFolder(jobFolder); });
      continue;
    }
    try {
      const std::string kept = KeepJobInErrorFolder(jobFolder, "", errorPath, number);
      LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' was kept in '" + kept + "'.");
    } catch (...) {
      const ErrorReport error = DescribeCurrentException();
      LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' could not be kept in '" + errorPath +
                      "': " + std::to_string(error.number) + " - " + error.description + ". It stays in '" +
                      jobFolder + "'.");
      notRescued.push_back({jobFolder, error});
    }
  }
  if (!notRescued.empty())
    Ports().desktop->MsgBox(NotRescuedText(notRescued, errorPath), vbOKOnly + vbExclamation, kAppTitle);
}

}  // namespace folvex
