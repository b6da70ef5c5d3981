/*
 * Keeps jobs in numbered folders under the error path. KeepJobInErrorFolder claims a free job<M>
 * folder, moves the job folder and then the PDF into it, and removes the claim again when nothing
 * could be kept. When a job folder was copied but its original stayed, a KeptFrom.txt record
 * holding the original's Fingerprint is written into the copy. EarlierCopyOf later compares that
 * record with the original's current fingerprint to find the copy. KeepJobOfFailedClose wraps the
 * keep for a failed close and turns its outcome into text for the user.
 */
#include "jobs/ErrorFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "base/ReplaceFile.h"
#include "diagnostics/Reported.h"
#include "jobs/JobWorkspace.h"
#include "jobs/SafeMove.h"
#include "jobs/ScanJob.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

namespace stdfs = std::filesystem;

// In a copy whose original could not be deleted: where it came from and what the
// original held, so that a later start knows the leftover is kept already.
constexpr const char* kKeptFromRecord = "KeptFrom.txt";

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
      } catch (const base::StationError& e) {
        // A folder made by someone else between the test and the create moves on to the next
        // number; any other failure ends the claim.
        if (e.number() != base::kErrFileExists) throw;
      }
    }
    Ports().desktop->DoEvents();
  }
}

// One line a file of the folder (its sub-folders included): size, time of the last
// change in nanoseconds, name within the folder. Sorted.
std::vector<std::string> Fingerprint(const std::string& folder) {
  std::vector<std::string> lines;
  std::error_code ec;  // an unreadable folder ends the walk: what was seen is the fingerprint
  for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    // Only regular files count; lstat does not follow a link, so links are left out.
    if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    char changed[32];
    // A change at 12 s and 5 ns gives "12.000000005", and the line reads like "file=4096
    // 12.000000005 page1.tif".
    std::snprintf(changed, sizeof changed, "%lld.%09ld", static_cast<long long>(st.st_mtim.tv_sec),
                  static_cast<long>(st.st_mtim.tv_nsec));
    lines.push_back("file=" + std::to_string(st.st_size) + " " + changed + " " +
                    it->path().lexically_relative(folder).string());
  }
  // Sorted, so two fingerprints of the same folder give the same lines in the same order.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string RecordText(const std::string& jobFolder, const std::vector<std::string>& fingerprint) {
  // The first line names the original folder, which RecordCovers checks before the file lines.
  std::string text = "folder=" + jobFolder + "\n";
  for (const std::string& line : fingerprint) text += line + "\n";
  return text;
}

// The record names jobFolder and lists every file it holds now, unchanged.
bool RecordCovers(const std::string& recordPath, const std::string& jobFolder,
                  const std::vector<std::string>& fingerprint) {
  std::ifstream in(recordPath);
  std::string line;
  // A record of another folder, or an empty or unreadable one, never covers.
  if (!std::getline(in, line) || line != "folder=" + jobFolder) return false;
  std::set<std::string> recorded;
  while (std::getline(in, line)) recorded.insert(line);
  // Every file there now must be recorded with the same size and change time; extra recorded
  // lines, such as files deleted since, do not matter, and an empty fingerprint is always covered.
  return std::all_of(fingerprint.begin(), fingerprint.end(),
                     [&](const std::string& file) { return recorded.count(file) > 0; });
}

}  // namespace

std::string KeepJobInErrorFolder(const std::string& jobFolder, const std::string& builtPdf,
                                 const std::string& errorPath, int32_t firstNumber) {
  FileSystem& fs = *Ports().fs;
  const bool hasFolder = fs.FolderExists(jobFolder);
  const bool hasPdf = !builtPdf.empty() && fs.FileExists(builtPdf);
  const std::string kept = ClaimErrorFolder(errorPath, firstNumber);
  // stdfs::remove takes only a file or an empty folder, so anything already put into kept stays
  // there.
  const auto giveUp = [&] { diagnostics::IgnoringFailure([&] { stdfs::remove(kept); }); };
  if (hasFolder) {
    // Taken before the move, so the record lists every file the original held; a leftover that
    // lost files in a partial delete is still covered.
    const std::vector<std::string> fingerprint = Fingerprint(jobFolder);
    jobs::MoveOutcome outcome;
    try {
      outcome = jobs::MoveFolder(jobFolder, kept);
    } catch (...) {
      giveUp();
      throw;
    }
    // The copy is whole but the original stayed; the record lets a later start know this leftover
    // instead of copying it again.
    if (outcome.originalLeft) {
      base::ReplaceFile(kept + "/" + kKeptFromRecord, RecordText(jobFolder, fingerprint));
      diagnostics::LogEntry(1, "<KeepJobInErrorFolder>  '" + jobFolder + "' was copied to '" + kept +
                                   "' but could not be removed; it is left as it is and not copied again.");
    }
  }
  if (hasPdf) {
    try {
      jobs::MoveFile(builtPdf, kept + "/TempFile.pdf");
    } catch (...) {
      // With no job folder the PDF was all there was to keep: the empty claim is removed and the
      // failure passes on.
      if (!hasFolder) {
        giveUp();
        throw;
      }
      // The pages are kept; the PDF can be built from them again.
      const base::ErrorReport error = base::DescribeCurrentException();
      diagnostics::LogEntry(1, "<KeepJobInErrorFolder>  '" + builtPdf + "' could not be moved to '" + kept + "' (" +
                                   std::to_string(error.number) + " - " + error.description + ").");
    }
  }
  return kept;
}

std::string KeepJobOfFailedClose(const frmScanner& window, const std::string& builtPdf, const std::string& procedure) {
  const std::string jobFolder = JobFolder(window);
  FileSystem& fs = *Ports().fs;
  if (!fs.FolderExists(jobFolder) && !(!builtPdf.empty() && fs.FileExists(builtPdf))) return "";
  try {
    const std::string kept =
        KeepJobInErrorFolder(jobFolder, builtPdf, window.folders.sErrorPath, window.scanJob.nJobNumber);
    diagnostics::LogEntry(1, "<" + procedure + ">  The job was kept in '" + kept + "'.");
    return "\r\n\r\nThe pages of this job were kept in " + kept + ".";
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    diagnostics::LogEntry(1, "<" + procedure + ">  The job could not be kept in '" + window.folders.sErrorPath +
                                 "': " + std::to_string(error.number) + " - " + error.description + ". It stays in '" +
                                 jobFolder + "'.");
    return "\r\n\r\nThe pages of this job could not be copied to " + window.folders.sErrorPath + " (" +
           error.description + "). They stay in " + jobFolder + " and are moved there when the program starts again.";
  }
}

namespace jobs {

std::string EarlierCopyOf(const std::string& jobFolder, const std::string& errorPath) {
  FileSystem& fs = *Ports().fs;
  if (!fs.FolderExists(errorPath)) return "";
  // Taken once and compared with the record in each folder of the error path; the first folder
  // whose record covers it is returned.
  const std::vector<std::string> fingerprint = Fingerprint(jobFolder);
  // Folders without a KeptFrom.txt hold copies whose original was deleted, and are skipped.
  for (const std::string& folder : fs.ListFolders(errorPath)) {
    const std::string record = errorPath + "/" + folder + "/" + kKeptFromRecord;
    if (fs.FileExists(record) && RecordCovers(record, jobFolder, fingerprint)) return errorPath + "/" + folder;
  }
  return "";
}

}  // namespace jobs

}  // namespace folvex
