#include "jobs/Delivery.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "base/RawIo.h"
#include "diagnostics/StationError.h"

namespace folvex {

namespace {

constexpr int kMaxNameTries = 1000;
constexpr size_t kChunk = 1 << 20;
constexpr int32_t kErrBadFileName = 52;

[[noreturn]] void ThrowErrno(int err) { throw ErrorFromErrno(err); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A file of the folder under a name no reader takes for a document; removed again
// unless Keep() was called.
class TemporaryFile {
 public:
  explicit TemporaryFile(int folder) : folder_(folder) {
    for (int n = 0;; ++n) {
      name_ = ".folvex-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".part";
      fd_ = openat(folder, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return;
      if (errno != EEXIST) ThrowErrno(errno);
    }
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlinkat(folder_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // A failed close means the data may not have been written.
  void CloseFile() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) ThrowErrno(errno);
  }
  void Keep() { kept_ = true; }

 private:
  int folder_;
  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

void CopyContent(int from, int to) {
  std::string chunk(kChunk, '\0');
  for (;;) {
    const ssize_t got = read(from, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (got == 0) return;
    if (!WriteAll(to, chunk.substr(0, static_cast<size_t>(got)))) ThrowErrno(errno);
  }
}

// Gives the temporary file its final name unless that name exists: false then. Uses
// renameat2 with RENAME_NOREPLACE, or a hard link where the file system lacks it.
bool PlaceWithoutReplacing(int folder, TemporaryFile& temp, const std::string& name) {
  if (renameat2(folder, temp.name().c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
    temp.Keep();
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ThrowErrno(errno);
  if (linkat(folder, temp.name().c_str(), folder, name.c_str(), 0) != 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(errno);
  }
  return true;  // the temporary name goes with the TemporaryFile
}

}  // namespace

std::string DeliverNewFile(const std::string& source, const std::string& folder,
                           const std::function<std::string()>& freeName) {
  Descriptor input(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) ThrowErrno(errno);
  Descriptor target(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (target.get() < 0) ThrowErrno(errno == ENOENT ? ENOTDIR : errno);

  TemporaryFile temp(target.get());
  CopyContent(input.get(), temp.fd());
  if (fsync(temp.fd()) != 0) ThrowErrno(errno);
  temp.CloseFile();

  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    const std::string name = freeName();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      throw StationError(kErrBadFileName, "Bad file name or number");
    if (!PlaceWithoutReplacing(target.get(), temp, name)) continue;
    fsync(target.get());  // the new name itself on disk; a folder that cannot is no failure
    return name;
  }
  ThrowErrno(EEXIST);
}

}  // namespace folvex
