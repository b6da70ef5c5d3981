/*
 * Works on a folder through one descriptor opened without following a link, and resolves every
 * lookup, listing, open, write and rename in it relative to that descriptor with the *at calls, so
 * a name is looked up in the folder that was opened and not along a path that could change.
 * Descriptor owns a raw descriptor and closes it when destroyed or assigned over. FolderHandle
 * pairs one Descriptor with the path it was opened by; that path serves only to build the paths of
 * children. WriteFile creates a temporary under a fresh name beside the target and renames it over
 * the target, so the target holds either the old content or the new.
 */
#include "ocr_program/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"

namespace folvex::ocr_program {

namespace {

// The status is taken with AT_SYMLINK_NOFOLLOW, so a symbolic link comes out as kOther, never as
// the kind of what it names.
EntryKind KindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(status.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// Self-assignment is skipped because closing fd_ first would close the very descriptor being
// taken; the source is left at -1 so its destructor closes nothing.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::optional<FolderHandle> FolderHandle::Open(const std::string& path) {
  // O_NOFOLLOW makes the open fail with ELOOP when the last component is a link, and O_DIRECTORY
  // makes it fail for anything but a folder.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return FolderHandle(path, std::move(fd));
}

std::optional<FolderHandle> FolderHandle::Child(const std::string& name, mode_t modeIfMade) const {
  // Only a single plain component is accepted: "." or ".." or a slash would reach beyond this
  // folder, along components that are not checked for links.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
  // A successful mkdirat means this call made the folder. On EEXIST or any other failure the code
  // falls through and opens whatever stands there. Rights of 0700 hold until fchmod sets
  // modeIfMade, and a mode of 0 never creates.
  if (modeIfMade != 0 && ::mkdirat(fd(), name.c_str(), 0700) == 0) {
    Descriptor made(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.valid()) return std::nullopt;
    ::fchmod(made.get(), modeIfMade);  // exactly these rights, whatever the umask
    return FolderHandle(path_ + "/" + name, std::move(made));
  }
  // this-> is needed because the local variable named fd hides the member function inside its own
  // initializer.
  Descriptor fd(::openat(this->fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return FolderHandle(path_ + "/" + name, std::move(fd));
}

std::vector<FolderEntry> FolderHandle::List() const {
  std::vector<FolderEntry> entries;
  // The listing gets a descriptor of its own: closedir closes it, and its reading
  // position is not shared with fd_.
  const int listing = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return entries;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);  // a listing only read: a close error loses nothing
    return entries;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry found;
    found.name = name;
    // Each status is taken through fd_ without following links; an entry removed between readdir
    // and fstatat is dropped rather than listed with an empty status.
    if (::fstatat(fd(), name.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    found.kind = KindOf(found.status);
    entries.push_back(std::move(found));
  }
  ::closedir(dir);
  // readdir's order depends on the file system; sorting by byte-wise name makes the order
  // repeatable, e.g. "B" before "a".
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::optional<struct stat> FolderHandle::StatusOf(const std::string& name) const {
  struct stat status {};
  if (::fstatat(fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return status;
}

Descriptor FolderHandle::OpenFile(const std::string& name) const {
  // O_NONBLOCK: a pipe planted under the name must not hold the open up.
  Descriptor file(::openat(fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // A failed open hands back the invalid descriptor with openat's errno, ELOOP for a link.
  if (!file.valid()) return file;
  struct stat status {};
  // The check is made on the opened descriptor, so the file tested is the very one that will be
  // read; a pipe, device or folder opened here is closed as file leaves scope.
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return Descriptor();
  }
  return file;
}

bool FolderHandle::WriteFile(const std::string& name, const std::string& content) const {
  std::string temporary;
  Descriptor file;
  // O_EXCL with O_NOFOLLOW fails with EEXIST on any existing name, a link included, so up to 100
  // numbered names are tried; any other error ends the write at once.
  for (int attempt = 1; attempt <= 100 && !file.valid(); ++attempt) {
    temporary = base::ReplacementName(name, attempt);
    file = Descriptor(::openat(fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664));
    if (!file.valid() && errno != EEXIST) return false;
  }
  if (!file.valid()) return false;
  // Released so that the descriptor is closed exactly once below, where the result of close is
  // checked.
  const int raw = file.release();
  // A replaced file keeps who may read it (the stations read what the service writes).
  bool written = true;
  // Only a plain file's permission bits are copied; with no old file the temporary keeps 0664 as
  // the umask reduces it.
  if (const std::optional<struct stat> old = StatusOf(name); old && S_ISREG(old->st_mode))
    written = ::fchmod(raw, old->st_mode & 0777) == 0;
  written = written && base::WriteAll(raw, content) && ::fsync(raw) == 0;
  // The errno of the first step that failed is saved before close and unlinkat can overwrite it.
  int error = errno;
  // Closed once, whatever close answers: a failed close means the data may not be on disk.
  if (::close(raw) != 0 && written) {
    written = false;
    error = errno;
  }
  // renameat replaces the name itself even when it is a link, never the file the link names.
  if (written && ::renameat(fd(), temporary.c_str(), fd(), name.c_str()) != 0) {
    written = false;
    error = errno;
  }
  // The temporary is removed and the saved errno restored afterwards, so the caller reads why the
  // write failed.
  if (!written) {
    ::unlinkat(fd(), temporary.c_str(), 0);
    errno = error;
  }
  return written;
}

bool FolderHandle::Rename(const std::string& from, const FolderHandle& to, const std::string& target,
                          bool replace) const {
  // With replace, renameat overwrites any existing target.
  if (replace) return ::renameat(fd(), from.c_str(), to.fd(), target.c_str()) == 0;
  if (::renameat2(fd(), from.c_str(), to.fd(), target.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only errors that mean the flag is unsupported lead to the fallback; EEXIST and every other
  // error are returned as a failure.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system without a no-replace rename: a hard link never replaces anything.
  if (::linkat(fd(), from.c_str(), to.fd(), target.c_str(), 0) != 0) return false;
  ::unlinkat(fd(), from.c_str(), 0);
  return true;
}

bool FolderHandle::Remove(const std::string& name) const { return ::unlinkat(fd(), name.c_str(), 0) == 0; }

// Opening this path reaches the descriptor's file itself rather than a name it once had, e.g.
// descriptor 7 gives /proc/self/fd/7.
std::string PathOfDescriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace folvex::ocr_program
