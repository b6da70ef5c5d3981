/*
 * Throws a PageError from one of three helpers: a kFile failure built from what, path and the
 * errno text, a kFile failure with its own message, or a kContent failure.
 */
#include "pages/PageError.h"

#include <cstring>

namespace folvex::pages {

void ThrowFileError(const std::string& what, const std::string& path, int err) {
  throw PageError(PageError::Cause::kFile, what + " " + path + ": " + std::strerror(err), err);
}

void ThrowFileError(const std::string& message) { throw PageError(PageError::Cause::kFile, message); }

void ThrowContentError(const std::string& message) { throw PageError(PageError::Cause::kContent, message); }

}  // namespace folvex::pages
