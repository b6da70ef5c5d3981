#pragma once
// A close() that fails the way a file server can make it fail: linked into a test
// executable, it stands in for the C library's close. The real close always runs, so
// the descriptor is released as Linux releases it; then, for a file whose path ends
// with the armed suffix (or for the file written beside it first, ".<name>.new-..."),
// the call reports EIO.
#include <string>

namespace folvex::test {

class FailingClose {
 public:
  explicit FailingClose(const std::string& pathSuffix);  // armed for its lifetime
  ~FailingClose();
  FailingClose(const FailingClose&) = delete;
  FailingClose& operator=(const FailingClose&) = delete;

  // Closes of an armed file so far.
  static int Failed();
};

}  // namespace folvex::test
