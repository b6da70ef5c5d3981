/*
 * Tells a full disk from other write failures: NoRoomLeft tests the file-size limit against the
 * current FileBytes, then the room left in the folder, and DiskFull is the error to report when it
 * says true.
 */
#include "jobs/DiskRoom.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace folvex::jobs {

namespace {
constexpr uintmax_t kLeastRoom = uintmax_t{1} << 20;
}

bool NoRoomLeft(const std::string& folder, uintmax_t bytes, const std::string& file) {
  bytes = std::max(bytes, kLeastRoom);
  // A write that crosses the file-size limit fails (EFBIG) however much room is left.
  rlimit limit{};
  // A 9.5 MiB file under a 10 MiB limit fails here for any request, since each request counts as
  // at least 1 MiB.
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      FileBytes(file) + bytes > limit.rlim_cur)
    return true;
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  return !error && space.available < bytes;
}

uintmax_t FileBytes(const std::string& path) {
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  return error ? 0 : bytes;
}

base::StationError DiskFull() { return base::ErrorFromErrno(ENOSPC); }

}  // namespace folvex::jobs
