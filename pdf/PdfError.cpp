/*
 * Builds the one-line PdfError text from an errno value and throws it.
 */
#include "pdf/PdfError.h"

#include <cstring>

namespace folvex::pdf {

void ThrowSystemError(const std::string& what, const std::string& path, int err) {
  throw PdfError(what + " " + path + ": " + std::strerror(err));
}

}  // namespace folvex::pdf
