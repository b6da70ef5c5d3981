#pragma once
// The failure of a page-file operation: what failed, on which file, and why, in one line
// that a log or a terminal shows as it is.
#include <stdexcept>
#include <string>

namespace folvex {

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<what> <path>: <the text of errno err>".
[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path, int err);

}  // namespace folvex
