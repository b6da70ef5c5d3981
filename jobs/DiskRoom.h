#pragma once
// Whether a failed write was a full disk. The scanner library, the imaging control and
// the PDF writer report a file they could not write as their own failure, without
// saying why; the station then looks at the room left where the file was to go, so that
// a full disk is reported as one (61 "Disk full") and not as the scanner's fault.
#include <cstdint>
#include <string>

#include "base/StationError.h"

namespace folvex::jobs {

// True when a write of bytes more into file (in folder) found no room: the file system
// of folder has less room left for this user than bytes, or the file-size limit
// (`ulimit -f`) does not let file grow by bytes; bytes counts as at least 1 MiB (less
// than that is full for any page). False when it cannot be told.
bool NoRoomLeft(const std::string& folder, uintmax_t bytes, const std::string& file);

// Bytes of a file; 0 when it is missing or cannot be read.
uintmax_t FileBytes(const std::string& path);

// The station's full-disk error.
base::StationError DiskFull();

}  // namespace folvex::jobs
