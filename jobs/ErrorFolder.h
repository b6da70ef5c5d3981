#pragma once
// Jobs kept in the error folder: a job whose PDF is in doubt, the job of a close that
// cannot finish, and a job left behind by a station that was stopped mid-job.
#include <cstdint>
#include <string>

namespace folvex {

class frmScanner;

// Moves jobFolder (when it exists) and builtPdf (when it exists) as "TempFile.pdf" into
// errorPath/job<M>, M the first number from firstNumber whose folder is free (window
// events run between tests), and returns errorPath/job<M>. Within one file system each
// move is a rename; otherwise the copies are flushed to disk before an original is
// deleted. Throws when the job folder (or, without one, the PDF) could not be moved:
// the originals then stay whole where they were. A job folder that was copied but could
// not be deleted is recorded in the copy ("KeptFrom.txt"), so that it is not copied again.
std::string KeepJobInErrorFolder(const std::string& jobFolder, const std::string& builtPdf,
                                 const std::string& errorPath, int32_t firstNumber);

// Keeps the current job and the PDF built from it (empty: none) when a close (or a
// scanning run: procedure names which) cannot finish, and logs where. Returns what the
// fatal box adds about the pages (empty text when there was nothing to keep).
std::string KeepJobOfFailedClose(const frmScanner& window, const std::string& builtPdf,
                                 const std::string& procedure = "CmdCloseJob_Click");

namespace jobs {

// The folder of errorPath that holds a copy of jobFolder as it is now (a rescue whose
// original could not be deleted), or empty text.
std::string EarlierCopyOf(const std::string& jobFolder, const std::string& errorPath);
// The PDF the close built holds pagesInPdf pages, not as many as were scanned: warns the
// user and keeps the job in the error folder.
void MoveToErrorFolder(frmScanner& window, int32_t pagesInPdf);

}  // namespace jobs

}  // namespace folvex
