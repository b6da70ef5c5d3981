#pragma once
// What a new scan job asks of the OCR side before its first page.
#include <string>

namespace folvex {
class frmScanner;
}

namespace folvex::ocr {

// The OCR side of a new job (not added pages) with text recognition on, before its
// folder is made: clears the work folder when no local OCR program runs (in mode Local,
// closed jobs waiting for it stay), and launches it. Does nothing otherwise.
// addingPages: the pages are added to the open job (jobs::ScanJob::bAddPages).
void PrepareOcrJob(frmScanner& window, bool addingPages);
// Writes the job ticket Jobfile.dat into a new job's folder when text recognition is on;
// title: the document title typed at the job's start.
void WriteJobTicket(frmScanner& window, const std::string& jobFolder, bool addingPages, const std::string& title);

}  // namespace folvex::ocr
