/*
 * Maps errno values and thrown exceptions to the station's error numbers and descriptions. The
 * one-argument ErrorFromErrno groups errno values into a few numbers, and any value not listed
 * becomes 75. The path overload looks at the parent folder when an entry is missing.
 * DescribeCurrentException rethrows the exception in flight and lets the most specific handler
 * choose.
 */
#include "base/StationError.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

namespace folvex::base {

StationError ErrorFromErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return StationError(kErrPermissionDenied, "Permission denied");
    case EEXIST:
    case ENOTEMPTY:
      return StationError(kErrFileExists, "File already exists");
    case ENOENT:
      return StationError(kErrFileNotFound, "File not found");
    case ENOTDIR:
      return StationError(kErrPathNotFound, "Path not found");
    // A file-size limit (ulimit -f) stops a write just as a full disk does.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return StationError(kErrDiskFull, "Disk full");
    default:
      return StationError(kErrPathFileAccess, "Path/File access error");
  }
}

StationError ErrorFromErrno(int err, const std::string& path) {
  // For ENOENT on "/srv/in/a.txt", an absent /srv/in gives 76 (path not found); an existing
  // /srv/in gives 53 (file not found).
  if (err == ENOENT) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;  // a folder that cannot be looked at counts as missing
    // A bare file name has an empty parent, so it stays 53.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return ErrorFromErrno(ENOTDIR);
  }
  return ErrorFromErrno(err);
}

StationError ComponentError(const std::string& text) { return StationError(kErrComponent, text); }

// This must be called inside a catch block: a bare throw with no current exception calls
// std::terminate.
ErrorReport DescribeCurrentException() {
  try {
    throw;
  } catch (const StationError& e) {
    return {e.number(), e.description()};
  } catch (const std::filesystem::filesystem_error& e) {
    StationError mapped = ErrorFromErrno(e.code().value());
    return {mapped.number(), mapped.description()};
  } catch (const std::system_error& e) {
    StationError mapped = ErrorFromErrno(e.code().value());
    return {mapped.number(), mapped.description()};
  } catch (const std::bad_alloc&) {
    return {7, "Out of memory"};
  } catch (const std::exception& e) {
    return {kErrInternal, e.what()};
  } catch (...) {
    return {kErrInternal, "Internal error"};
  }
}

}  // namespace folvex::base
