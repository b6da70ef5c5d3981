#include "jobs/InterruptedJobs.h"

#include <cstdint>
#include <vector>

#include "base/Ports.h"
#include "base/Text.h"
#include "diagnostics/ErrorReport.h"
#include "diagnostics/StationError.h"
#include "jobs/ErrorFolder.h"
#include "jobs/JobMarkers.h"

namespace folvex {

namespace {

// The N of "job<N>", or -1 for any other name.
int32_t JobNumberOf(const std::string& folder) {
  if (folder.size() < 4 || folder.size() > 13 || folder.compare(0, 3, "job") != 0) return -1;
  int64_t number = 0;
  for (char c : folder.substr(3)) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number > INT32_MAX ? -1 : static_cast<int32_t>(number);
}

// image.tif (the pages of the Off and Remote routes) or image-<n>.tif (Local route).
bool IsPageFile(const std::string& file) {
  if (file == "image.tif") return true;
  if (file.size() <= 10 || file.compare(0, 6, "image-") != 0 || file.compare(file.size() - 4, 4, ".tif") != 0)
    return false;
  for (char c : file.substr(6, file.size() - 10))
    if (c < '0' || c > '9') return false;
  return true;
}

bool WasInterrupted(const std::vector<std::string>& files) {
  bool pages = false;
  for (const std::string& file : files) {
    if (file == kEndOfJobMarker || file == kCancelJobMarker || file == kQueuedMarker) return false;
    pages = pages || IsPageFile(file);
  }
  return pages;
}

}  // namespace

void RecoverInterruptedJobs(const std::string& tempPath, const std::string& errorPath) {
  FileSystem& fs = *Ports().fs;
  if (tempPath.empty() || !fs.FolderExists(tempPath)) return;
  for (const std::string& folder : fs.ListFolders(tempPath)) {
    const int32_t number = JobNumberOf(folder);
    const std::string jobFolder = tempPath + "/" + folder;
    if (number < 0 || !WasInterrupted(fs.ListFiles(jobFolder))) continue;
    try {
      const std::string kept = KeepJobInErrorFolder(jobFolder, "", errorPath, number);
      LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' was kept in '" + kept + "'.");
    } catch (...) {
      const ErrorReport error = DescribeCurrentException();
      LogEntry(1, "<Form_Load>  The interrupted job '" + jobFolder + "' could not be kept in '" + errorPath +
                      "': " + std::to_string(error.number) + " - " + error.description + ".");
    }
  }
}

}  // namespace folvex
