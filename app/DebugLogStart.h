#pragma once
// The start of the program's debug log in the working folder. It lives on the top floor
// because it stands on the working folder (settings) and the file-system helpers (jobs),
// which themselves report through the diagnostics below them.

#include <string>

namespace folvex {

// The log folder in a working folder: "<program>/Log Files".
std::string DebugLogFolder(const std::string& workingFolder);

// Creates the program's log object in the working folder's "<program>/Log Files",
// draws the run's instance number and writes the header.
void DebugLogInitialize();

}  // namespace folvex
