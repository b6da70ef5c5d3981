#pragma once
// A failure as the station reports it: an error number and a description.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace folvex::base {

enum ErrorNumber : int32_t {
  kErrInternal = 51,
  kErrFileNotFound = 53,
  kErrFileExists = 58,
  kErrDiskFull = 61,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrPrinter = 482,
  kErrComponent = -2147352567,
};

class StationError : public std::runtime_error {
 public:
  StationError(int32_t number, const std::string& description) : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }
  std::string description() const { return what(); }

 private:
  int32_t number_;
};

// The station's error for an errno value (permission denied is 70, and so on).
StationError ErrorFromErrno(int err);
// The same for a failure at path, where a missing entry tells a missing file (53)
// from a missing folder on the way to it (76).
StationError ErrorFromErrno(int err, const std::string& path);
// A component (scanner, imaging, PDF library) failure with the component's own text.
StationError ComponentError(const std::string& text);

// Turns whatever was thrown into the number and description that reports print.
struct ErrorReport {
  int32_t number = kErrInternal;
  std::string description;
};
ErrorReport DescribeCurrentException();

}  // namespace folvex::base
