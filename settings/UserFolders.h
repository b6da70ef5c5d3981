#pragma once
// A user's own folder under a root (the users' root, the watch folder, the inboxes of
// FilesToArchive), found without regard to letter case: the list shows folder names in
// capitals, account names and folder names may differ in case, and the file system
// tells case apart.
#include <optional>
#include <string>

namespace folvex::settings {

// The name of root's sub-folder called name, letter case ignored; of folders that differ
// only in case the first in listing order is taken, and the log says so (procedure
// names the log line; no line when it is empty). None when root has no such folder or cannot be read.
std::optional<std::string> FindUserFolder(const std::string& root, const std::string& name,
                                          const std::string& procedure);
// The folder of the users' inboxes under the server root in local mode: FilesToArchive.
std::string LocalUsersRoot(const std::string& serverPath);
// The path of root's sub-folder called name, letter case ignored; root + "/" + name when
// there is none.
std::string UserFolderPath(const std::string& root, const std::string& name, const std::string& procedure);
// The account's own inbox, archivePath being its inbox under FilesToArchive: the
// existing folder of that name in any letter case, else archivePath unchanged.
std::string LocalInboxPath(const std::string& archivePath, const std::string& procedure);

}  // namespace folvex::settings
