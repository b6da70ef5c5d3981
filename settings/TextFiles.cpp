#include "settings/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"

namespace folvex {

namespace {

constexpr int kMaxRetries = 50;

// The shared retry of one call: false once its 50 retries are used up.
class Retry {
 public:
  bool Again() {
    if (count_ >= kMaxRetries) return false;
    ++count_;
    Pause(0.1f);
    Ports().desktop->DoEvents();
    return true;
  }

 private:
  int count_ = 0;
};

// The errors of a file that cannot be opened or created.
bool CouldNotOpen(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EINTR:
    case EMFILE:
    case ENFILE:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string File2String(const std::string& path) {
  std::string result;
  diagnostics::RunReported("File2String", [&](diagnostics::Step& step) {
    Retry retry;
    step(2);
    int fd;
    while ((fd = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
      if (!retry.Again()) return;
    step(3);
    std::string content;
    if (!base::ReadAll(fd, content)) {
      close(fd);  // only read: a close error loses nothing
      return;
    }
    result = std::move(content);
    step(5);
    // Closed once: Linux releases the descriptor even when close fails, so a second
    // close could only hit a file that a handler opened meanwhile. What was read stays.
    close(fd);  // see above
  });
  return result;
}

bool String2File(const std::string& text, const std::string& path) {
  bool written = false;
  diagnostics::RunReported("String2File", [&](diagnostics::Step& step) {
    Retry retry;
    step(3);
    // A read-only file is not forced.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) return;
    step(4);
    // Written beside the file, flushed and renamed over it: the OCR programs see the
    // whole new text or the old file, never an empty or cut one.
    while (!base::ReplaceFile(path, text)) {
      // Only a file that could not be made is tried again (a short lock, a folder
      // being made); a failed write, flush or close (a full disk, a size limit, a
      // failing server) is final.
      if (!CouldNotOpen(errno) || !retry.Again()) return;
    }
    written = true;
  });
  return written;
}

namespace settings {

std::string FileStart(const std::string& path, size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text(maxBytes, '\0');
  size_t filled = 0;
  while (filled < maxBytes) {
    const ssize_t n = read(fd, text.data() + filled, maxBytes - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  close(fd);  // only read: a close error loses nothing
  text.resize(filled);
  if (filled == maxBytes) {
    // Drop a character whose last bytes lie beyond the bound.
    size_t start = filled;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0 && static_cast<unsigned char>(text[start - 1]) >= 0xC0) {
      const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (filled - (start - 1) < length) text.resize(start - 1);
    }
  }
  return text;
}

std::optional<FileVersion> VersionOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  };
  return FileVersion{st.st_dev,
                     st.st_ino,
                     static_cast<unsigned long long>(st.st_size),
                     st.st_mode,
                     nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

}  // namespace settings

bool FileExists(const std::string& path) {
  try {
    Ports().fs->FileLength(path);
    return true;
  } catch (...) {
    return false;
  }
}

void Pause(float seconds) {
  diagnostics::RunReported("Pause", [&](diagnostics::Step& step) {
    step(1);
    Platform& platform = *Ports().platform;
    const double start = platform.SecondsSinceMidnight();
    step(2);
    do {
      Ports().desktop->DoEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::fabs(platform.SecondsSinceMidnight() - start) <= seconds);
  });
}

std::string CurrentUser() {
  std::string name;
  diagnostics::RunReported("CurrentUser", [&](diagnostics::Step& step) {
    step(1);
    name = Ports().platform->UserName();
  });
  return name;
}

}  // namespace folvex
