/*
 * Builds the StationError for each failure kind, with the file's path and the reason in its
 * message.
 */
#include "jobs/imaging/ImagingFailures.h"

#include <cstring>

#include "base/StationError.h"
#include "ports/Imaging.h"

namespace folvex {

void ThrowNoPage(const std::string& path) {
  throw base::StationError(kImagingPageDropped, "The file " + path + " holds no page.");
}

// The errno overload turns the number into the system's text, so both overloads give the form
// "what path: reason".
void ThrowFileBusy(const std::string& what, const std::string& path, int errnoValue) {
  ThrowFileBusy(what, path, std::string(std::strerror(errnoValue)));
}

void ThrowFileBusy(const std::string& what, const std::string& path, const std::string& reason) {
  throw base::StationError(kImagingFileBusy, what + " " + path + ": " + reason);
}

void ThrowUnreadable(const std::string& path, const std::string& reason) {
  throw base::StationError(kImagingFileUnreadable, "The page in " + path + " cannot be read: " + reason);
}

}  // namespace folvex
