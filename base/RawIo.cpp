/*
 * Read and write loops that retry on EINTR until end of file, or until every byte has been
 * written. The whole-file read built on them closes the descriptor on both the success and the
 * failure path.
 */
#include "base/RawIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace folvex::base {

bool ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A return of 0 means end of file. An empty file gives true and leaves out unchanged.
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Data is appended, so any text already in out is kept in front.
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write only advances done, and the loop writes the rest.
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  const bool read = ReadAll(fd, text);
  close(fd);  // only read: a close error loses nothing
  if (!read) return std::nullopt;
  return text;
}

}  // namespace folvex::base
