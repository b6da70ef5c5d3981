/*
 * Deletes what the scan work folder holds between jobs, except what must stay. ClearFinishedJobs
 * lists the folder through the Ports file system and deletes every file at its top. It then asks
 * StateOfJobFolder about each job-numbered subfolder, using that folder's file names, and deletes
 * only the cancelled, handed-on and page-less ones. Every delete goes through DeleteOrLeave, so
 * one that fails is logged and the sweep goes on.
 */
#include "ocr/ScanWorkFolder.h"

#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"
#include "handoff/DocumentNames.h"
#include "handoff/JobMarkers.h"
#include "ports/Ports.h"

namespace folvex::ocr {

namespace {

// image.tif (the pages of the Off and Remote routes) or image-<n>.tif (Local route).
bool IsPageFile(const std::string& file) {
  if (file == "image.tif") return true;
  // "image-.tif" is exactly 10 characters, so size <= 10 rejects a name with no number; for
  // "image-12.tif" (size 12) the loop below checks substr(6, 2) = "12".
  if (file.size() <= 10 || file.compare(0, 6, "image-") != 0 || file.compare(file.size() - 4, 4, ".tif") != 0)
    return false;
  for (char c : file.substr(6, file.size() - 10))
    if (c < '0' || c > '9') return false;
  return true;
}

bool Holds(const std::vector<std::string>& files, const char* name) {
  for (const std::string& file : files)
    if (file == name) return true;
  return false;
}

// Deletes an entry; a failure is logged and the entry left.
template <class Delete>
void DeleteOrLeave(const std::string& procedure, const std::string& path, Delete&& remove) {
  try {
    remove();
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    diagnostics::LogEntry(1, "<" + procedure + ">  '" + path + "' could not be removed (" +
                                 std::to_string(error.number) + " - " + error.description +
                                 "); it is left, and new jobs take the next free job folder.");
  }
}

}  // namespace

JobFolderState StateOfJobFolder(const std::vector<std::string>& files) {
  // The markers are tested in a fixed order, so a folder holding both EndOfJob and a cancel marker
  // counts as waiting and is kept.
  if (Holds(files, handoff::kEndOfJobMarker)) return JobFolderState::WaitingForLocalOcr;
  if (Holds(files, handoff::kCancelJobMarker)) return JobFolderState::Cancelled;
  if (Holds(files, handoff::kQueuedMarker) || Holds(files, handoff::kDeliveredMarker)) return JobFolderState::HandedOn;
  for (const std::string& file : files)
    if (IsPageFile(file)) return JobFolderState::Open;
  return JobFolderState::NoPages;
}

void ClearFinishedJobs(const std::string& tempPath, const std::string& procedure) {
  FileSystem& fs = *Ports().fs;
  if (!fs.FolderExists(tempPath)) {
    // A folder just made holds nothing to clear.
    fs.CreateFolder(tempPath);
    return;
  }
  for (const std::string& file : fs.ListFiles(tempPath)) {
    const std::string path = tempPath + "/" + file;
    DeleteOrLeave(procedure, path, [&] { fs.DeleteFile(path); });
  }
  for (const std::string& folder : fs.ListFolders(tempPath)) {
    if (handoff::JobNumberOf(folder) < 0) continue;  // not the station's to judge
    const std::string path = tempPath + "/" + folder;
    JobFolderState state = JobFolderState::Open;
    try {
      state = StateOfJobFolder(fs.ListFiles(path));
    } catch (...) {
      continue;  // what cannot be read is not known to be safe to delete
    }
    // Open folders stay without a word, while waiting folders stay and are logged at level 15 on
    // every sweep.
    switch (state) {
      case JobFolderState::Cancelled:
      case JobFolderState::HandedOn:
      case JobFolderState::NoPages:
        DeleteOrLeave(procedure, path, [&] { fs.DeleteFolder(path); });
        break;
      case JobFolderState::WaitingForLocalOcr:
        diagnostics::LogEntry(15, "<" + procedure + ">  '" + path + "' waits for the local OCR program.");
        break;
      case JobFolderState::Open:
        break;
    }
  }
}

}  // namespace folvex::ocr
