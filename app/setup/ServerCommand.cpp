// folvex-scan-setup server PATH: the server root of this account's station.
#include <filesystem>

#include "app/setup/SetupCommands.h"
#include "settings/UserFolders.h"
#include "ports/Ports.h"
#include "settings/TextFiles.h"

namespace folvex::app {

int RunSetServer(const std::string& path, std::ostream& out, std::ostream& err) {
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) {
    err << "folvex-scan-setup: the server root must be one line of text\n";
    return kSetupWrongCommandLine;
  }
  std::error_code ec;
  // An unresolvable path gives an empty one, whose root the check below finds missing.
  std::string server = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (server.size() > 1 && server.back() == '/') server.pop_back();
  const std::string root = settings::LocalUsersRoot(server);
  if (!Ports().fs->FolderExists(root)) {
    err << "folvex-scan-setup: " << root << " does not exist: the server root is the folder that holds "
        << "FilesToArchive, whose sub-folders are the users' inboxes\n";
    return kSetupFailed;
  }
  const std::string file = ServerPathFile();
  // The station reads the file whole: no line end.
  if (!String2File(server, file)) {
    err << "folvex-scan-setup: " << file << " could not be written\n";
    return kSetupFailed;
  }
  const std::vector<std::string> users = UserFoldersIn(root);
  out << "Wrote " << file << ": the server root is " << server << "\n";
  out << "Inboxes in " << root << ": " << CountedNames(users) << "\n";
  return 0;
}

}  // namespace folvex::app
