#pragma once
// A folder that others write in (a user's queue folder, the error folders), opened once
// and worked on relative to that opening: no name in it is ever followed as a symbolic
// link, so a link planted there can neither lead a read to a file outside nor turn a
// write into one. Files are created exclusively under a temporary name and renamed into
// place, which replaces a planted link itself and never the file it names.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace folvex::ocr_program {

enum class EntryKind { kFile, kFolder, kOther };  // kOther: a link, a device, a pipe, a socket

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  struct stat status {};  // of the entry itself, never of what a link names
};

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

class FolderHandle {
 public:
  // Opens path's last component without following it (the components above it are the
  // administrator's); none when it is not a folder (a link to one included).
  static std::optional<FolderHandle> Open(const std::string& path);
  // The folder name inside this one, made first when it does not exist (with mode, the
  // umask not applied); none when it is not a folder of its own.
  std::optional<FolderHandle> Child(const std::string& name, mode_t modeIfMade = 0) const;

  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }

  // Every entry but "." and "..", sorted by name; empty when it cannot be listed.
  std::vector<FolderEntry> List() const;
  // The entry's own status; none when it does not exist.
  std::optional<struct stat> StatusOf(const std::string& name) const;
  // Opens a plain file for reading; refused (invalid, errno ELOOP or EINVAL) when the name
  // is a link or anything but a plain file.
  Descriptor OpenFile(const std::string& name) const;
  // Puts content under name whole: written to a new temporary file of its own, flushed,
  // and renamed over name (a file replaced keeps its permission bits). False with errno set when it failed; nothing is
  // left behind.
  bool WriteFile(const std::string& name, const std::string& content) const;
  // Renames within this folder or into another; without replace, an existing target
  // fails (EEXIST). False with errno set.
  bool Rename(const std::string& from, const FolderHandle& to, const std::string& target, bool replace) const;
  bool Remove(const std::string& name) const;

 private:
  FolderHandle(std::string path, Descriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::string path_;
  Descriptor fd_;
};

// A path that a program given a descriptor can open as that very file (the process's
// own /proc entry): for libraries that only take paths.
std::string PathOfDescriptor(int fd);

}  // namespace folvex::ocr_program
