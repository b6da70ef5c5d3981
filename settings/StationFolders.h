#pragma once
// The station's folders and where its documents go. Start-up (app/) sets them; after it
// they change only through the functions below ("Scan to User" and "Remote Scan Setup"
// in destinations/, the OCR job's ticket); the others read them.
#include <string>
#include <utility>

#include "base/Text.h"
#include "settings/TextFiles.h"

namespace folvex::settings {

struct StationFolders {
  std::string sServerPath;        // document server root (or the remote scan root)
  std::string sArchivePath;       // server root, "/FilesToArchive/", user name
  std::string sTargetPath;        // folder that receives the finished document
  std::string sSendToUser;        // chosen "Scan To" user; "Local Inbox" in local mode
  std::string sRemoteScanPath;    // remote scan root; empty when remote scanning is off
  std::string sTempSettingsPath;  // the station's working folder
  std::string sTempPath;          // working folder + "/ScanTemp"
  std::string sErrorPath;         // working folder + "/ScanErrors"
};

// The "Scan To" choice: the user the documents go to and the folder that receives them,
// changed together.
inline void ChooseDestination(StationFolders& folders, std::string user, std::string targetPath) {
  folders.sSendToUser = std::move(user);
  folders.sTargetPath = std::move(targetPath);
}

// The remote scan root chosen in "Remote Scan Setup" (empty: remote scanning off) and the
// server root that follows from it.
inline void ChooseRemoteScanRoot(StationFolders& folders, std::string remoteRoot, std::string serverRoot) {
  folders.sRemoteScanPath = std::move(remoteRoot);
  folders.sServerPath = std::move(serverRoot);
}

// A job handed to the OCR side for "Local Inbox" goes to the signed-in account, and the
// account's name stays the chosen user from then on.
inline void NameLocalInboxByAccount(StationFolders& folders) {
  if (base::EqualsIgnoreCase(folders.sSendToUser, "Local Inbox")) folders.sSendToUser = CurrentUser();
}

}  // namespace folvex::settings
