#pragma once
// A file-size limit for the test process, the way `ulimit -f` sets one: files may grow to
// the given size while it lives, writing beyond it fails with EFBIG. Its signal
// (SIGXFSZ) is ignored meanwhile, as a full disk raises none.
#include <sys/resource.h>

#include <csignal>

namespace folvex::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousSignal_)(int);
};

}  // namespace folvex::test
