/*
 * Carries out the FileSystem operations on Linux with POSIX calls and std::filesystem, turning
 * failures into thrown errors made by base::ErrorFromErrno from an errno value. Deletions go
 * through RemoveFileNotForced and RemoveTreeNotForced, which refuse an entry lacking its owner's
 * write bit rather than remove it. DeleteFile matches a wildcard name with fnmatch against the
 * sorted listing of its folder, and CopyFolder recurses through ListFiles and ListFolders,
 * creating each missing target folder first.
 */
#include "app/linux/LinuxFileSystem.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/StationError.h"

namespace folvex {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(int err) { throw base::ErrorFromErrno(err); }

// A failure at path: a missing entry is a missing file (53) or, when the folder on
// the way to it is missing, a missing path (76).
[[noreturn]] void ThrowErrno(int err, const fs::path& path) { throw base::ErrorFromErrno(err, path.string()); }

[[noreturn]] void Throw(const std::error_code& ec, const fs::path& path) { ThrowErrno(ec.value(), path); }

// A symbolic link never counts as read-only, since lstat describes the link itself; an entry lstat
// cannot read is not read-only either, so the removal call that follows reports its error.
bool IsReadOnly(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

void RemoveFileNotForced(const fs::path& path) {
  if (IsReadOnly(path)) ThrowErrno(EACCES);
  if (unlink(path.c_str()) != 0) ThrowErrno(errno, path);
}

void RemoveTreeNotForced(const fs::path& folder) {
  std::error_code ec;
  // An iteration error ends the loop and is thrown after it; each subfolder is emptied and removed
  // before the loop goes on, so a read-only entry deep inside stops the deletion with everything
  // before it already gone.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    // A link to a folder is removed as a file, so the tree it points at is left untouched.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      RemoveTreeNotForced(entry);
    else
      RemoveFileNotForced(entry);
  }
  if (ec) Throw(ec, folder);
  if (IsReadOnly(folder)) ThrowErrno(EACCES);
  if (rmdir(folder.c_str()) != 0) ThrowErrno(errno, folder);
}

std::vector<std::string> List(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing path or one that is no folder is reported as ENOTDIR, as a missing parent is in
  // CreateFolder.
  if (!fs::is_directory(folder, ec)) ThrowErrno(ENOTDIR);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // An entry whose type cannot be read counts as no folder, so it lands in the file list.
    if (it->is_directory(typeEc) == folders) names.push_back(it->path().filename().string());
  }
  if (ec) Throw(ec, folder);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool LinuxFileSystem::FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool LinuxFileSystem::FolderExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

int64_t LinuxFileSystem::FileLength(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) ThrowErrno(errno, path);
  if (S_ISDIR(st.st_mode)) ThrowErrno(ENOENT);
  return st.st_size;
}

void LinuxFileSystem::CreateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) {
    // A missing parent is "Path not found", not "File not found".
    if (errno == ENOENT) ThrowErrno(ENOTDIR);
    ThrowErrno(errno);
  }
}

void LinuxFileSystem::DeleteFolder(const std::string& path) {
  if (!FolderExists(path)) ThrowErrno(ENOTDIR);
  RemoveTreeNotForced(path);
}

void LinuxFileSystem::DeleteFile(const std::string& pattern) {
  const fs::path target(pattern);
  const std::string name = target.filename().string();
  // Without * or ? in the last component the name is one exact file; wildcards in the folder part
  // are not expanded.
  if (name.find_first_of("*?") == std::string::npos) {
    if (!FileExists(pattern)) ThrowErrno(ENOENT, target);
    RemoveFileNotForced(target);
    return;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  bool matched = false;
  for (const std::string& file : List(folder.string(), false)) {
    if (fnmatch(name.c_str(), file.c_str(), 0) != 0) continue;
    matched = true;
    RemoveFileNotForced(folder / file);
  }
  // No match at all is ENOENT; a failure on a later match leaves the earlier matches already
  // deleted.
  if (!matched) ThrowErrno(ENOENT);
}

void LinuxFileSystem::CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  if (!FileExists(from)) ThrowErrno(ENOENT, from);
  // The check comes first, so copy_file can always overwrite; fs::exists also counts a folder at
  // the target.
  if (!overwrite && fs::exists(to)) ThrowErrno(EEXIST);
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) Throw(ec, to);
}

void LinuxFileSystem::CopyFolder(const std::string& from, const std::string& to, bool overwrite) {
  if (!FolderExists(from)) ThrowErrno(ENOTDIR);
  if (!FolderExists(to)) CreateFolder(to);
  for (const std::string& file : ListFiles(from))
    CopyFile((fs::path(from) / file).string(), (fs::path(to) / file).string(), overwrite);
  for (const std::string& folder : ListFolders(from))
    CopyFolder((fs::path(from) / folder).string(), (fs::path(to) / folder).string(), overwrite);
}

std::vector<std::string> LinuxFileSystem::ListFiles(const std::string& folder) { return List(folder, false); }

std::vector<std::string> LinuxFileSystem::ListFolders(const std::string& folder) { return List(folder, true); }

}  // namespace folvex
