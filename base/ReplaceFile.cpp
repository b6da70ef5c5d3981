#include "base/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/RawIo.h"

namespace folvex::base {

namespace {

namespace fs = std::filesystem;

// The file a write to path lands in: the target of a symbolic link, else path itself.
fs::path FinalTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? fs::path(path) : target;
}

// Creates a new file beside target under a name of its own; -1 when none can be made.
int CreateTemporary(const fs::path& target, std::string& name) {
  for (int attempt = 1; attempt <= 100; ++attempt) {
    name = (target.parent_path() / ReplacementName(target.filename().string(), attempt)).string();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes the folder so that the rename itself is on disk; a folder that cannot be
// flushed leaves the rename as durable as the file system makes it anyway.
void FlushFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // see above: an unflushed folder is no failure
  close(fd);  // only flushed, nothing written
}

}  // namespace

std::string ReplacementName(const std::string& fileName, int attempt) {
  return "." + fileName + ".new-" + std::to_string(gettid()) + "-" + std::to_string(attempt);
}

bool ReplaceFile(const std::string& path, const std::string& content) {
  const fs::path target = FinalTarget(path);
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;

  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return false;
  bool written = true;
  if (existed) {
    // Keep who may read the file, and, when root writes a file of someone else's, who
    // owns it.
    if (geteuid() == 0) written = fchown(fd, old.st_uid, old.st_gid) == 0;
    written = written && fchmod(fd, old.st_mode & 07777) == 0;
  }
  written = written && WriteAll(fd, content) && fsync(fd) == 0;
  int err = errno;
  // Closed once, whatever close answers: Linux releases the descriptor either way,
  // and a failed close means the data may not be on disk.
  if (close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    err = errno;
  }
  if (!written) {
    unlink(temporary.c_str());  // tidying only: the write's own error is the one returned
    errno = err;
    return false;
  }
  FlushFolder(target.parent_path());
  return true;
}

}  // namespace folvex::base
