/*
 * Replaces the C library's close for the test program. The descriptor's path is looked up through
 * /proc/self/fd before the real close runs. When it matches the armed suffix, a close that
 * succeeded is reported as −1 with EIO and counted. The suffix and the count live in plain static
 * storage, which the constructor sets and resets and the destructor clears.
 */
#include "tests/support/FailingClose.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace folvex::test {

namespace {

// Plain storage: close() also runs while the program starts and ends.
char armedSuffix[PATH_MAX] = "";
int failedCloses = 0;

// Returns false at once while nothing is armed. readlink does not add a terminator, so it is given
// one byte less and the NUL is written by hand. For example, the suffix "/job/Run.000" also
// matches any path containing "/job/.Run.000.new-".
bool PathEndsWithArmedSuffix(int fd) {
  if (armedSuffix[0] == '\0') return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const size_t length = static_cast<size_t>(n);
  const size_t suffix = std::strlen(armedSuffix);
  if (length >= suffix && std::strcmp(path + length - suffix, armedSuffix) == 0) return true;
  // A file written beside its target first ("<folder>/.<name>.new-...") counts too.
  const char* const name = std::strrchr(armedSuffix, '/');
  if (name == nullptr) return false;
  const std::string beside =
      std::string(armedSuffix, static_cast<size_t>(name + 1 - armedSuffix)) + "." + (name + 1) + ".new-";
  return std::strstr(path, beside.c_str()) != nullptr;
}

}  // namespace

FailingClose::FailingClose(const std::string& pathSuffix) {
  std::snprintf(armedSuffix, sizeof armedSuffix, "%s", pathSuffix.c_str());
  failedCloses = 0;
}

FailingClose::~FailingClose() { armedSuffix[0] = '\0'; }

int FailingClose::Failed() { return failedCloses; }

}  // namespace folvex::test

extern "C" int close(int fd) {
  using Close = int (*)(int);
  // The next close in link order is looked up once and kept for every later call.
  static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  // The path is checked before the real close, because once it is closed the descriptor no longer
  // names the file.
  const bool fail = folvex::test::PathEndsWithArmedSuffix(fd);
  const int result = realClose(fd);
  // A close that really failed is passed on unchanged.
  if (!fail || result != 0) return result;
  ++folvex::test::failedCloses;
  errno = EIO;
  return -1;
}
