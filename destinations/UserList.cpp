// The "Scan to User" list: one entry per user folder under the users' root, and the
// delivery folder of the entry picked.
#include <vector>

#include "base/AppTitle.h"
#include "base/Text.h"
#include "diagnostics/ExitStatus.h"
#include "diagnostics/Reported.h"
#include "ocr/WatchPath.h"
#include "ports/Ports.h"
#include "settings/PathMap.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"
#include "settings/UserFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace destinations {

namespace {

// The text of the box shown just before the program ends when the remote scan root holds no user
// folders; the fixed remote folder's name is put in quotes and appears three times.
std::string NoUserFoldersMessage() {
  const std::string fixed = "\"" + FixedRemoteFolder() + "\"";
  return "There are no \"User\" subfolders in the selected \"Remote Scan\" folder. For Citrix and Terminal Server "
         "you must select the " +
         fixed +
         " folder. For scanning over a VPN you must select \"UserFolders\" from the "
         "VPN mapped drive.\r\n\r\n"
         "If you selected the " +
         fixed +
         " folder and there are no User subfolders then it probably indicates that "
         "you may not have yet logged onto a Citrix or Terminal Server session. Once you have done this then start "
         "Folvex Suite 3 on the remote session. The \"Folvex Router\" program should launch and automatically create "
         "the User folders under the " +
         fixed +
         " folder. Once that occurs then you should be able to re-start this "
         "Folvex Scan program and select a user to scan to with the \"Forward to User\" button.\r\n\r\n"
         "If the above instructions do not resolve the situation then contact your Network Administrator.\r\n\r\n"
         "The program will now close.";
}

// The first characters of a UTF-8 text; a character is never cut in two.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t characters = 0;
  // A byte starts a character unless its top two bits are 10 (a UTF-8 continuation byte), so only
  // lead bytes and ASCII bytes are counted.
  for (size_t at = 0; at < text.size(); ++at) {
    const bool starts = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    // The cut falls at the start of character number count+1. For example, with "né" and count 1,
    // "n" is counted, then the lead byte of "é" finds characters == 1 and "n" is returned. Text
    // with count characters or fewer is returned whole.
    if (starts && characters++ == count) return text.substr(0, at);
  }
  return text;
}

}  // namespace

}  // namespace destinations

void frmScanner::LoadUserList() {
  // Any throw in the body is reported through GenericErrorSub with the last step set. For example,
  // a missing remote scan root throws at step 1, and the handler ends without filling the list.
  diagnostics::RunReported("LoadUserList", [&](diagnostics::Step& step) {
    FileSystem& fs = *Ports().fs;
    std::vector<std::string> users;
    step(1);
    // A set remote scan root takes precedence: its subfolders are the users, and no "Local Inbox"
    // entry is offered.
    if (!folders.sRemoteScanPath.empty()) {
      if (!fs.FolderExists(folders.sRemoteScanPath)) throw base::StationError(base::kErrPathNotFound, "Path not found");
      users = fs.ListFolders(folders.sRemoteScanPath);
      // With no user to scan to the station cannot work. The failure is logged and the exit status
      // set, then the box is shown, and only then does the program end.
      if (users.empty()) {
        diagnostics::ReportFatalStartUpEnd("LoadUserList",
                                           "The remote scan root '" + folders.sRemoteScanPath +
                                               "' (RemoteScanPath of Setup.ini) holds no user folders.");
        Ports().desktop->MsgBox(destinations::NoUserFoldersMessage(), vbOKOnly, base::kAppTitle);
        EndAtOnce();
        return;
      }
    } else {
      step(2);
      // Without a remote root, the users' folders sit under the local users root, which is derived
      // from the server path.
      const std::string path = settings::LocalUsersRoot(folders.sServerPath);
      if (!fs.FolderExists(path)) {
        diagnostics::LogEntry(15, "<LoadUserList>  Folder does not exist.  Path='" + path + "'");
        const std::string serverPathFile = inifiles::ServerPathFileIn(folders.sTempSettingsPath);
        // The log line tells an empty or blank server path apart from one that was read but points
        // nowhere, naming the server root file in both cases.
        diagnostics::ReportFatalStartUpEnd(
            "LoadUserList",
            "The folder of the users' inboxes '" + path + "' does not exist: " +
                (base::Trim(folders.sServerPath).empty()
                     ? "the server root file '" + serverPathFile + "' is missing or empty."
                     : "the server root '" + folders.sServerPath + "' comes from '" + serverPathFile + "'."));
        Ports().desktop->MsgBox(
            "The path to the User Inboxes could not be found. If this is a Remote Scanner installation then select "
            "the \"Set Remote Scan\" option first. The program will now close",
            vbOKOnly, "Path not Found");
        EndAtOnce();
        return;
      }
      // "Local Inbox" is added and chosen before any user, so it is always the first entry and the
      // initial destination.
      cmbScanTo.AddItem("Local Inbox");
      cmbScanTo.SetText("Local Inbox");
      // The shown "Local Inbox" delivers into the account's inbox in whatever case its
      // folder is named.
      settings::ChooseDestination(folders, "LOCAL INBOX", settings::LocalInboxPath(folders.sArchivePath, "LoadUserList"));
      users = fs.ListFolders(path);
    }
    step(3);
    // Names are listed in upper case whatever their case on disk; cmbScanTo_Click goes back to the
    // folder through FindUserFolder rather than through the listed text.
    for (const std::string& user : users) cmbScanTo.AddItem(base::UCase(user));
  });
}

void frmScanner::cmbScanTo_Click() {
  diagnostics::RunReported("cmbScanTo_Click", [&](diagnostics::Step& step) {
    step(1);
    const std::string entry = cmbScanTo.Text();
    // At most the first 100 characters of the entry are kept, lowered, and then only the first
    // byte is raised. For example, "JOHN SMITH" becomes "John smith".
    std::string user = base::LCase(destinations::FirstCharacters(entry, 100));
    if (!user.empty()) user[0] = base::UCase(user.substr(0, 1))[0];
    step(2);
    // Case is ignored here, so "Local Inbox" matches however it is shown.
    if (base::UCase(user) == "LOCAL INBOX") {
      settings::ChooseDestination(folders, "Local Inbox",
                                  settings::LocalInboxPath(folders.sArchivePath, "cmbScanTo_Click"));
    } else {
      step(3);
      const std::string root =
          folders.sRemoteScanPath.empty() ? settings::LocalUsersRoot(folders.sServerPath) : folders.sServerPath;
      // The listed user's own folder, whatever the case of its name and however long it
      // is; the name built from the chosen user only when no such folder is there.
      const std::string folder = settings::FindUserFolder(root, entry, "cmbScanTo_Click").value_or(user);
      settings::ChooseDestination(folders, user, root + "/" + folder);
    }
    step(5);
    // The watch path is checked after every choice, including the local inbox.
    ocr::CheckWatchpath(ocrState, folders);
  });
}

}  // namespace folvex
