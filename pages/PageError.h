#pragma once
// The one failure of the page-format library. Its cause tells a user what kind of
// failure it is, so that each user can translate it at its own edge: a file that the
// system could not open, read or write (a full disk, a size limit, no permission), or
// content that is not a page this library reads or writes (damaged data, a kind of image
// it does not handle, a refusal of libtiff or libjpeg).
#include <stdexcept>
#include <string>

namespace folvex::pages {

class PageError : public std::runtime_error {
 public:
  enum class Cause { kFile, kContent };

  PageError(Cause cause, const std::string& what, int systemError = 0)
      : std::runtime_error(what), cause_(cause), systemError_(systemError) {}

  Cause cause() const { return cause_; }
  // errno of a kFile failure; 0 when the system gave none.
  int systemError() const { return systemError_; }

 private:
  Cause cause_;
  int systemError_;
};

// "<what> <path>: <the text of err>", a kFile failure.
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err);
// A kFile failure with a reason of its own.
[[noreturn]] void ThrowFileError(const std::string& message);
// A kContent failure.
[[noreturn]] void ThrowContentError(const std::string& message);

}  // namespace folvex::pages
