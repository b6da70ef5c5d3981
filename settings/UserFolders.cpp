/*
 * Finds a named sub-folder of a root without regard to letter case, and builds paths from it.
 * FindUserFolder lists the root through the file-system port and keeps every case-insensitive
 * match. UserFolderPath joins the match to the root, or the name as given when there is no match.
 * LocalInboxPath splits an inbox path at its last slash and hands both halves to UserFolderPath.
 */
#include "settings/UserFolders.h"

#include <vector>

#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"

namespace folvex::settings {

std::optional<std::string> FindUserFolder(const std::string& root, const std::string& name,
                                          const std::string& procedure) {
  FileSystem& fs = *Ports().fs;
  std::vector<std::string> matches;
  try {
    if (!fs.FolderExists(root)) return std::nullopt;
    for (const std::string& folder : fs.ListFolders(root))
      if (base::EqualsIgnoreCase(folder, name)) matches.push_back(folder);
  } catch (const base::StationError&) {
    return std::nullopt;  // an unreadable root holds nothing that can be found
  }
  if (matches.empty()) return std::nullopt;
  if (matches.size() > 1 && !procedure.empty())
    diagnostics::LogEntry(15, "<" + procedure + ">  " + std::to_string(matches.size()) +
                                  " folders differ only in letter case; the first is taken.  Path='" + root + "/" +
                                  matches[0] + "'");
  return matches[0];
}

std::string UserFolderPath(const std::string& root, const std::string& name, const std::string& procedure) {
  return root + "/" + FindUserFolder(root, name, procedure).value_or(name);
}

std::string LocalInboxPath(const std::string& archivePath, const std::string& procedure) {
  // Example: "/srv/dm/FilesToArchive/alice" gives root "/srv/dm/FilesToArchive" and name "alice";
  // a path without any slash comes back unchanged.
  const size_t slash = archivePath.rfind('/');
  if (slash == std::string::npos) return archivePath;
  return UserFolderPath(archivePath.substr(0, slash), archivePath.substr(slash + 1), procedure);
}

// PEER-FIXED: the document server's folder of the users' inboxes.
std::string LocalUsersRoot(const std::string& serverPath) { return serverPath + "/FilesToArchive"; }

}  // namespace folvex::settings
