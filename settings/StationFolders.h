#pragma once
// The station's folders and where its documents go. Start-up (app/) sets them; after it
// only destinations/ changes them ("Scan to User", "Remote Scan Setup"), and the job
// ticket through NameLocalInboxByAccount; the others read them.
#include <string>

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

// A job handed to the OCR side for "Local Inbox" goes to the signed-in account, and the
// account's name stays the chosen user from then on.
inline void NameLocalInboxByAccount(StationFolders& folders) {
  if (base::EqualsIgnoreCase(folders.sSendToUser, "Local Inbox")) folders.sSendToUser = CurrentUser();
}

}  // namespace folvex::settings
