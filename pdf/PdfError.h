#pragma once
// The failure of a page-file operation: what failed, on which file, and why, in one line
// that a log or a terminal shows as it is.
#include <stdexcept>
#include <string>

#include "pages/PageError.h"

namespace folvex::pdf {

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<what> <path>: <the text of errno err>".
[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path, int err);

// Runs work, a failure of the page formats becoming a PdfError with its text.
template <typename Work>
decltype(auto) WithPdfErrors(Work&& work) {
  try {
    return work();
  } catch (const pages::PageError& e) {
    throw PdfError(e.what());
  }
}

}  // namespace folvex::pdf
