#include "jobs/SafeMove.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/StationError.h"
#include "ports/Ports.h"

namespace folvex::jobs {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Throw(const std::error_code& ec, const fs::path& path) {
  throw base::ErrorFromErrno(ec.value(), path.string());
}

// A rename that failed for one of these reasons can still be done as a copy: another
// file system, a folder its owner may not write (a rename into another folder rewrites
// its ".." entry), a file system that cannot rename.
bool CopyInstead(int err) {
  return err == EXDEV || err == EACCES || err == EPERM || err == EROFS || err == EBUSY || err == EOPNOTSUPP ||
         err == ENOSYS;
}

// Puts a folder's entries on disk, so that a new or renamed entry survives a power cut.
// A file system that cannot flush a folder is no failure.
void FlushFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // see above: an unflushed folder is no failure
  close(fd);  // only flushed, nothing written
}

void FlushBothFolders(const std::string& from, const std::string& to) {
  FlushFolder(fs::path(to).parent_path());
  FlushFolder(fs::path(from).parent_path());
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Copies a file to a new path and puts the copy on disk; it keeps the file's
// permission bits and time of last change.
void CopyFileFlushed(const fs::path& from, const fs::path& to) {
  const Descriptor in{open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) throw base::ErrorFromErrno(errno, from.string());
  struct stat st {};
  if (fstat(in.fd, &st) != 0) throw base::ErrorFromErrno(errno);
  Descriptor out{open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (out.fd < 0) throw base::ErrorFromErrno(errno, to.string());
  for (off_t left = st.st_size; left > 0;) {
    const ssize_t sent = sendfile(out.fd, in.fd, nullptr, static_cast<size_t>(std::min<off_t>(left, 1 << 30)));
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) throw base::ErrorFromErrno(errno);
    if (sent == 0) break;  // the file shrank meanwhile
    left -= sent;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  // The content is what counts: a copy whose times or mode could not be set is still whole.
  futimens(out.fd, times);
  fchmod(out.fd, st.st_mode & 07777);
  if (fsync(out.fd) != 0) throw base::ErrorFromErrno(errno);
  const int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0) throw base::ErrorFromErrno(errno);
}

// Copies what the folder from holds into the existing folder to, flushing each file and
// folder.
void CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / it->path().filename();
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      if (!fs::create_directory(target, ec)) Throw(ec ? ec : std::make_error_code(std::errc::file_exists), target);
      CopyTree(it->path(), target);
    } else if (fs::is_regular_file(status)) {
      CopyFileFlushed(it->path(), target);
    } else if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), target, ec);
      if (ec) Throw(ec, target);
    } else {
      throw base::StationError(base::kErrPathFileAccess, "Path/File access error");
    }
  }
  if (ec) Throw(ec, from);
  FlushFolder(to);
}

// Removes a partial copy: files the station itself just wrote.
void EmptyFolder(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code removeEc;
    fs::remove_all(it->path(), removeEc);  // the caller reports the failed copy; what stays is a partial copy
  }
}

}  // namespace

MoveOutcome MoveFolder(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) {
    FlushBothFolders(from, to);
    return {};
  }
  if (!CopyInstead(errno)) throw base::ErrorFromErrno(errno, from);
  try {
    CopyTree(from, to);
  } catch (...) {
    EmptyFolder(to);
    throw;
  }
  FlushFolder(fs::path(to).parent_path());
  MoveOutcome outcome{true, false};
  // Only now, with every copy on disk, may the original go.
  try {
    Ports().fs->DeleteFolder(from);
  } catch (...) {
    outcome.originalLeft = true;
  }
  return outcome;
}

MoveOutcome MoveFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) throw base::ErrorFromErrno(EEXIST);
  if (rename(from.c_str(), to.c_str()) == 0) {
    FlushBothFolders(from, to);
    return {};
  }
  if (!CopyInstead(errno)) throw base::ErrorFromErrno(errno, from);
  try {
    CopyFileFlushed(from, to);
  } catch (...) {
    fs::remove(to, ec);  // tidying only: the copy's own failure is rethrown
    throw;
  }
  FlushFolder(fs::path(to).parent_path());
  MoveOutcome outcome{true, false};
  if (unlink(from.c_str()) != 0) outcome.originalLeft = true;
  return outcome;
}

}  // namespace folvex::jobs
