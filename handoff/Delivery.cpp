#include "handoff/Delivery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/RawIo.h"
#include "base/StationError.h"

namespace folvex::handoff {

namespace {

constexpr int kMaxNameTries = 1000;
constexpr size_t kChunk = 1 << 20;
constexpr int32_t kErrBadFileName = 52;
constexpr const char* kTemporaryPrefix = ".folvex-";
constexpr const char* kTemporarySuffix = ".part";

[[noreturn]] void ThrowErrno(int err) { throw base::ErrorFromErrno(err); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // A failed close means the data may not have been written.
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) ThrowErrno(errno);
  }

 private:
  int fd_;
};

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process that made a temporary file of this computer: ".folvex-<host>-<pid>-<n>.part".
// 0 when the name is not one of this computer's temporary files.
pid_t OwnerOf(const std::string& name, const std::string& host) {
  const std::string prefix = kTemporaryPrefix + host + "-";
  const std::string suffix = kTemporarySuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string numbers = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = numbers.find('-');
  if (dash == std::string::npos || !AllDigits(numbers.substr(0, dash)) || !AllDigits(numbers.substr(dash + 1)))
    return 0;
  return static_cast<pid_t>(std::stol(numbers.substr(0, dash)));
}

// Removes the temporary files that deliveries of this computer left in the folder when
// their process was killed (its pid no longer runs). Files of other computers, and of
// processes that still run, are left alone; any failure is ignored.
void RemoveStaleTemporaries(int folder, const std::string& host) {
  const int listing = dup(folder);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);  // a listing only read: a close error loses nothing
    return;
  }
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name, host);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) != 0 && errno == ESRCH) unlinkat(folder, entry->d_name, 0);
  }
  closedir(dir);
}

// A file of the folder under a name no reader takes for a document; removed again
// unless Keep() was called. Its number is the first free one of the process: O_EXCL
// passes over the names that other deliveries hold.
class TemporaryFile {
 public:
  TemporaryFile(int folder, const std::string& host) : folder_(folder) {
    for (unsigned number = 0;; ++number) {
      name_ =
          kTemporaryPrefix + host + "-" + std::to_string(getpid()) + "-" + std::to_string(number) + kTemporarySuffix;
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
    if (!base::WriteAll(to, chunk.substr(0, static_cast<size_t>(got)))) ThrowErrno(errno);
  }
}

// Errors by which a file system says that it does not do an operation at all (vfat and
// exFAT refuse hard links with EPERM, FUSE and SMB mounts with ENOSYS or EOPNOTSUPP).
bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM; }

enum class Placing { kPlaced, kNameTaken };

// The last resort where the file system has neither a no-replace rename nor hard
// links: the final name is created exclusively (so an existing document is never
// touched), and the temporary file is renamed over that empty file of our own, or,
// where even that is refused, its content is copied into it and flushed. A reader can
// see the name with an empty file for a moment (and, in the copy case, the file
// growing), never another document's content replaced.
Placing PlaceByExclusiveCreate(int folder, TemporaryFile& temp, const std::string& name) {
  Descriptor reserved(openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (reserved.get() < 0) {
    if (errno == EEXIST) return Placing::kNameTaken;
    ThrowErrno(errno);
  }
  bool done = false;
  struct RemoveUnlessDone {
    int folder;
    const std::string& name;
    const bool& done;
    ~RemoveUnlessDone() {
      if (!done) unlinkat(folder, name.c_str(), 0);
    }
  } removeReservation{folder, name, done};

  // The name must still hold the empty file created above: a file that stands there
  // now is someone else's document, left alone as any taken name is.
  struct stat ours {
  }, now{};
  if (fstat(reserved.get(), &ours) != 0) ThrowErrno(errno);
  if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || ours.st_dev != now.st_dev ||
      ours.st_ino != now.st_ino || now.st_size != 0) {
    done = true;
    return Placing::kNameTaken;
  }
  if (renameat(folder, temp.name().c_str(), folder, name.c_str()) == 0) {
    temp.Keep();
    done = true;
    return Placing::kPlaced;
  }
  Descriptor content(openat(folder, temp.name().c_str(), O_RDONLY | O_CLOEXEC));
  if (content.get() < 0) ThrowErrno(errno);
  CopyContent(content.get(), reserved.get());
  if (fsync(reserved.get()) != 0) ThrowErrno(errno);
  reserved.Close();
  done = true;
  return Placing::kPlaced;  // the temporary file goes with the TemporaryFile
}

// Gives the temporary file its final name unless that name exists. Uses renameat2 with
// RENAME_NOREPLACE, a hard link where the file system lacks it, and the exclusive
// create where it has neither.
Placing PlaceWithoutReplacing(int folder, TemporaryFile& temp, const std::string& name) {
  if (renameat2(folder, temp.name().c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
    temp.Keep();
    return Placing::kPlaced;
  }
  if (errno == EEXIST) return Placing::kNameTaken;
  if (!Unsupported(errno)) ThrowErrno(errno);
  if (linkat(folder, temp.name().c_str(), folder, name.c_str(), 0) == 0)
    return Placing::kPlaced;  // the temporary name goes with the TemporaryFile
  if (errno == EEXIST) return Placing::kNameTaken;
  if (!Unsupported(errno)) ThrowErrno(errno);
  return PlaceByExclusiveCreate(folder, temp, name);
}

}  // namespace

// This computer's name as it stands in temporary file names: characters that a file
// system of another kind (exFAT, SMB) may refuse become "_".
std::string HostTag() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string tag = name;
  for (char& c : tag) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return tag;
}

std::string DeliverNewFile(const std::string& source, const std::string& folder,
                           const std::function<std::string()>& freeName) {
  Descriptor input(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) ThrowErrno(errno);
  Descriptor target(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (target.get() < 0) ThrowErrno(errno == ENOENT ? ENOTDIR : errno);

  const std::string host = HostTag();
  RemoveStaleTemporaries(target.get(), host);
  TemporaryFile temp(target.get(), host);
  CopyContent(input.get(), temp.fd());
  if (fsync(temp.fd()) != 0) ThrowErrno(errno);
  temp.CloseFile();

  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    const std::string name = freeName();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      throw base::StationError(kErrBadFileName, "Bad file name or number");
    if (PlaceWithoutReplacing(target.get(), temp, name) == Placing::kNameTaken) continue;
    fsync(target.get());  // the new name itself on disk; a folder that cannot is no failure
    return name;
  }
  ThrowErrno(EEXIST);
}

}  // namespace folvex::handoff
