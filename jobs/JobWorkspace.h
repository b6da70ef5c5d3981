#pragma once
// Where the current job's files go, and which route its pages take.
#include <cstdint>
#include <string>

namespace folvex {

class frmScanner;

// The job folder of the current job: the scan work folder + "/job" + job number.
std::string JobFolder(const frmScanner& window);
// The acquisition file the scanner writes each page into: "Temp." + the file format.
std::string AcquisitionFile(const frmScanner& window);
// The pages go to the local OCR program, one file each ("image-<n>.tif"), rather than
// into the job's one multi-page "image.tif": the job's route (jobs/JobRoute.h) is Local.
bool LocalOcrRoute(const frmScanner& window);
// The page file of page n of the current job on its route.
std::string PageFile(const frmScanner& window, int32_t page);
// The page counter's text.
std::string PagesText(int32_t pages);

namespace jobs {

// Creates the folder of a new job. A folder (or file) of its name left from before, such
// as a job still waiting for the local OCR program or a leftover that could not be
// deleted, is not touched: the job takes the next free number (nJobNumber is raised).
void CreateJobFolder(frmScanner& window);

}  // namespace jobs

}  // namespace folvex
