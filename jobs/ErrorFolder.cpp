#include "jobs/ErrorFolder.h"

#include "base/Ports.h"
#include "base/window/frmScanner.h"
#include "diagnostics/Reported.h"

namespace folvex {

namespace {

// Makes errorPath/job<M> for the first M from firstNumber that is free.
std::string ClaimErrorFolder(const std::string& errorPath, int32_t firstNumber) {
  FileSystem& fs = *Ports().fs;
  if (!fs.FolderExists(errorPath)) fs.CreateFolder(errorPath);
  for (int32_t m = firstNumber;; ++m) {
    const std::string folder = errorPath + "/job" + std::to_string(m);
    if (!fs.FolderExists(folder)) {
      try {
        fs.CreateFolder(folder);
        return folder;
      } catch (const StationError& e) {
        if (e.number() != kErrFileExists) throw;
      }
    }
    Ports().desktop->DoEvents();
  }
}

}  // namespace

std::string CurrentJobFolder(const frmScanner& window) {
  return window.sTempPath + "/job" + std::to_string(window.nJobNumber);
}

std::string KeepJobInErrorFolder(const std::string& jobFolder, const std::string& builtPdf,
                                 const std::string& errorPath, int32_t firstNumber) {
  FileSystem& fs = *Ports().fs;
  const bool hasFolder = fs.FolderExists(jobFolder);
  const bool hasPdf = !builtPdf.empty() && fs.FileExists(builtPdf);
  const std::string kept = ClaimErrorFolder(errorPath, firstNumber);
  try {
    if (hasFolder) fs.CopyFolder(jobFolder, kept, true);
    if (hasPdf) fs.CopyFile(builtPdf, kept + "/TempFile.pdf", true);
  } catch (...) {
    // A half copy is no copy: the originals are what counts.
    IgnoringFailure([&] { fs.DeleteFolder(kept); });
    throw;
  }
  if (hasPdf) IgnoringFailure([&] { fs.DeleteFile(builtPdf); });
  if (hasFolder) IgnoringFailure([&] { fs.DeleteFolder(jobFolder); });
  return kept;
}

std::string KeepJobOfFailedClose(const frmScanner& window, const std::string& builtPdf,
                                 const std::string& procedure) {
  const std::string jobFolder = CurrentJobFolder(window);
  FileSystem& fs = *Ports().fs;
  if (!fs.FolderExists(jobFolder) && !(!builtPdf.empty() && fs.FileExists(builtPdf))) return "";
  try {
    const std::string kept = KeepJobInErrorFolder(jobFolder, builtPdf, window.sErrorPath, window.nJobNumber);
    LogEntry(1, "<" + procedure + ">  The job was kept in '" + kept + "'.");
    return "\r\n\r\nThe pages of this job were kept in " + kept + ".";
  } catch (...) {
    const ErrorReport error = DescribeCurrentException();
    LogEntry(1, "<" + procedure + ">  The job could not be kept in '" + window.sErrorPath + "': " +
                    std::to_string(error.number) + " - " + error.description + ". It stays in '" + jobFolder +
                    "'.");
    return "\r\n\r\nThe pages of this job could not be copied to " + window.sErrorPath + " (" + error.description +
           "). They stay in " + jobFolder + " and are moved there when the program starts again.";
  }
}

}  // namespace folvex
