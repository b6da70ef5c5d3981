#pragma once
// Names of a job's documents: the next free "Scanner-<n>.pdf" of a folder, a free name
// for a base and an extension, and a typed title made into one file name.
#include <string>

#include "handoff/DocumentNames.h"
#include "jobs/JobName.h"

namespace folvex {

class frmScanner;

// "Scanner-" + (the highest number after "Scanner-" among the folder's files, all its
// digits read, + 1); "Scanner-1" for a folder without such files. Throws when the
// folder cannot be listed.
std::string NextScannerJobStem(const std::string& folder);

// base.extension when no file of that name is in the folder and alwaysNumber is false,
// else the first free base-001.extension ... base-999.extension, else base.extension.
// Reports a failure through GenericErrorSub and answers empty text.
std::string getUniqueFileName(const std::string& folder, const std::string& base, const std::string& extension,
                              bool alwaysNumber);

namespace jobs {

// The name of a job started with the title typed (empty: none typed or none asked for):
// the title and the file name it makes (SafeFileName).
JobName TypedJobName(const std::string& title);
// Gives the closing job the numbered name of its delivery folder (NextScannerJobStem);
// when that fails, keeps the job, shows the fatal box and closes the window.
void GetJobName(frmScanner& window);

}  // namespace jobs

}  // namespace folvex
