#pragma once
// What the scan work folder (ScanTemp) holds between jobs, and what of it may go. A job
// folder goes only when its pages are kept elsewhere or were given up by the user; a
// job waiting for the local OCR program, and the pages of a job that never left the
// station, stay whatever happens.
#include <cstdint>
#include <string>
#include <vector>

namespace folvex::ocr {

// Where a job folder's pages stand, read from its marker files.
enum class JobFolderState {
  Open,                // pages and no marker: the job never left the station
  WaitingForLocalOcr,  // closed for the local OCR program ("EndOfJob.000"): it takes the folder
  Cancelled,           // "CancelJob.000"
  HandedOn,            // the pages left: queued for the remote OCR service or delivered as a PDF
  NoPages,             // no page file and no marker
};

// The state of a job folder holding these files (names, not paths).
JobFolderState StateOfJobFolder(const std::vector<std::string>& files);

// Clears the scan work folder for new jobs (creating it when missing): the files at its
// top (the acquisition file, PDFs being built) and the job folders that are cancelled,
// handed on or without pages go. Jobs waiting for the local OCR program, open jobs and
// folders that are not job folders stay. An entry that cannot be deleted is logged as
// "<" + procedure + ">" and left: new jobs take the next free job folder. Throws only
// when the folder itself cannot be made or listed.
void ClearFinishedJobs(const std::string& tempPath, const std::string& procedure);

}  // namespace folvex::ocr
