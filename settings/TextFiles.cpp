#include "settings/TextFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "base/Ports.h"
#include "base/RawIo.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"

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

}  // namespace

std::string File2String(const std::string& path) {
  std::string result;
  RunReported("File2String", [&](Step& step) {
    Retry retry;
    step(2);
    int fd;
    while ((fd = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
      if (!retry.Again()) return;
    step(3);
    std::string content;
    if (!ReadAll(fd, content)) {
      close(fd);
      return;
    }
    result = std::move(content);
    step(5);
    // Closed once: Linux releases the descriptor even when close fails, so a second
    // close could only hit a file that a handler opened meanwhile. What was read stays.
    close(fd);
  });
  return result;
}

bool String2File(const std::string& text, const std::string& path) {
  bool written = false;
  RunReported("String2File", [&](Step& step) {
    Retry retry;
    step(3);
    if (FileExists(path)) {
      try {
        Ports().fs->DeleteFile(path);  // a read-only file is not forced
      } catch (const StationError&) {
        return;
      }
    }
    step(4);
    int fd;
    while ((fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0)
      if (!retry.Again()) return;
    step(5);
    if (!WriteAll(fd, text)) {
      close(fd);
      return;
    }
    step(6);
    // Closed once, and a failed close is a failed write: the data may not be on disk.
    if (close(fd) != 0) return;
    written = true;
  });
  return written;
}

bool FileExists(const std::string& path) {
  try {
    Ports().fs->FileLength(path);
    return true;
  } catch (...) {
    return false;
  }
}

void Pause(float seconds) {
  RunReported("Pause", [&](Step& step) {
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
  RunReported("CurrentUser", [&](Step& step) {
    step(1);
    name = Ports().platform->UserName();
  });
  return name;
}

}  // namespace folvex
