/*
 * Checks run in order: the server root exists and can be reached, is a folder, and can be written
 * and entered by the effective user; then the watch folder's resolved path must lie inside the
 * root's and must not itself be a symbolic link. The first check that fails gives one line naming
 * the folder and what to do, and an empty string means every check passed.
 */
#include "ocr_program/ServerChecks.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace folvex::ocr_program {

namespace {

// Falls back to "uid N" when the account database has no entry for the effective user, e.g. "uid
// 1001" in a container with no passwd line.
std::string AccountName() {
  const passwd* account = getpwuid(geteuid());
  return account && account->pw_name ? account->pw_name : "uid " + std::to_string(geteuid());
}

// Compares whole path elements pairwise, so "/srv/dm/OcrQueue" is inside "/srv/dm" but "/srv/dmx"
// is not, since "dmx" is not the element "dm"; a folder equal to the root counts as inside.
bool Inside(const fs::path& folder, const fs::path& root) {
  auto f = folder.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the trailing separator of "/srv/dm/"
    if (f == folder.end() || *f != *r) return false;
  }
  return true;
}

}  // namespace

std::string ServerFolderProblem(const std::string& root, const std::string& watchFolder) {
  struct stat status {};
  // ENOENT or ENOTDIR means a part of the path is missing or is not a folder, so the root is
  // reported absent; any other errno means it cannot be reached.
  if (::stat(root.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return "the server root " + root + " does not exist: create it, or name the server root's folder";
    return "the server root " + root + " cannot be reached by " + AccountName() + " (" + std::strerror(errno) +
           "): give it access to the folders on the way";
  }
  if (!S_ISDIR(status.st_mode)) return "the server root " + root + " is not a folder: name the server root's folder";
  // AT_EACCESS judges by the effective ids the service writes with; write and search rights are
  // both needed to make files in the folder.
  if (::faccessat(AT_FDCWD, root.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "the server root " + root + " cannot be written by " + AccountName() +
           ": give it write access (put it in the group that owns the folder) or allow the folder in the unit's "
           "ReadWritePaths";
  std::error_code error;
  // weakly_canonical resolves links and ".." in the parts that exist, so a watch folder reached
  // through a link is judged by where it really lies.
  const fs::path canonicalRoot = fs::weakly_canonical(root, error);
  const fs::path canonicalWatch = fs::weakly_canonical(watchFolder, error);
  if (error || !Inside(canonicalWatch, canonicalRoot))
    return "the watch folder " + watchFolder + " is outside the server root " + root +
           ": name a folder inside the root (the default is ROOT/OcrQueue)";
  // is_symlink looks at the entry itself, not its target; a missing watch folder is no link and
  // passes.
  if (fs::is_symlink(watchFolder, error))
    return "the watch folder " + watchFolder + " is a symbolic link: name the folder itself";
  return "";
}

}  // namespace folvex::ocr_program
