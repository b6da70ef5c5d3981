// folvex-scan-setup check: what this account's station will use, in the order its
// start-up looks, and whether it reaches its ready state.
#include <algorithm>
#include <optional>

#include "app/DebugLogStart.h"
#include "app/setup/SetupCommands.h"
#include "base/Text.h"
#include "diagnostics/DebugLog.h"
#include "handoff/HandOff.h"
#include "ocr/OcrMode.h"
#include "ocr/OcrModeChoice.h"
#include "ocr/OcrState.h"
#include "ocr/WatchPath.h"
#include "ports/Ports.h"
#include "scanner/library/ScannersIni.h"
#include "scanner/library/virtual/VirtualSettings.h"
#include "settings/PathMap.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "settings/UserFolders.h"
#include "window/frmScanner.h"

namespace folvex::app {

namespace {

// A file's text as it is, line breaks and all, made visible.
std::string Shown(const std::string& text) {
  // Quotes the text and spells line breaks out, so "abc\n" shows as 'abc\n' and a stray line end
  // in the file can be seen.
  std::string shown = "'";
  for (char c : text) {
    if (c == '\n')
      shown += "\\n";
    else if (c == '\r')
      shown += "\\r";
    else
      shown += c;
  }
  return shown + "'";
}

// Prints each finding of the report to out_ and keeps the first reason that blocks readiness;
// RunSetupCheck calls its checks in the order start-up looks.
class Check {
 public:
  Check(std::ostream& out, std::string working) : out_(out), serverPathFile_(inifiles::ServerPathFileIn(working)) {}

  // A reason the station would not reach its ready state, with the command that fixes
  // it; the first one counts.
  void Block(const std::string& reason, const std::string& fix) {
    out_ << "  NOT READY: " << reason << "\n";
    // Later blocks are still printed but do not replace the stored one, which joins the reason and
    // its fix as "reason. Fix: fix".
    if (!first_) first_ = reason + ". Fix: " + fix;
  }
  const std::optional<std::string>& First() const { return first_; }

  void Folder(const std::string& title, const std::string& path) {
    out_ << title << path << (Ports().fs->FolderExists(path) ? "" : " (not there)") << "\n";
  }

  // Setup.ini: both files and the keys that won; the RemoteScanPath that won.
  settings::SetupValue SetupIni() {
    for (const std::string& file : settings::SetupIniFiles(false))
      out_ << "Setup.ini: " << file << (FileExists(file) ? " (read)" : " (not there)") << "\n";
    settings::SetupValue remote;
    // remote is overwritten on each pass, so it ends up holding RemoteScanPath, the last key in
    // the list.
    for (const char* key : {"SettingsFolder", "RemoteScanPath"}) {
      const settings::SetupValue value = settings::WhereSetupValue(key);
      out_ << "  " << key << "=" << value.value
           << (value.file.empty() ? "  (in neither file)" : "  (from " + value.file + ")") << "\n";
      remote = value;
    }
    Folder("Settings folder: ", SettingsPathAsSet());
    return remote;
  }

  // serverpath.txt and the server root it names.
  std::string ServerRoot() {
    const std::string& file = serverPathFile_;
    // A missing file gives an empty server root, which Inboxes reports as no server root unless
    // remote scanning is set.
    if (!FileExists(file)) {
      out_ << "serverpath.txt: " << file << " (not there)\n";
      return "";
    }
    out_ << "serverpath.txt: " << file << " holds " << Shown(File2String(file)) << "\n";
    // The raw text is shown above, but the root used from here on is the value ReadServerPathFile
    // gives for that file.
    const std::string server = settings::ReadServerPathFile(file);
    Folder("Server root: ", server);
    return server;
  }

  void Inboxes(const std::string& server, const settings::SetupValue& remoteScanPath) {
    // A non-empty RemoteScanPath decides on its own: the server root is then not checked at all.
    if (const std::string& remote = remoteScanPath.value; !remote.empty()) {
      const std::string& from = remoteScanPath.file;
      out_ << "Remote scanning: the users' folders lie under " << remote << "\n";
      if (!Ports().fs->FolderExists(remote)) {
        Block("The remote scan root " + remote + " (RemoteScanPath of " + from + ") cannot be reached",
              "mount it, or empty RemoteScanPath in " + from + " for local scanning");
        return;
      }
      // An empty remote root is a block, though the folder listing has already been printed.
      if (ListUsers(remote, "User folders").empty())
        Block("The remote scan root " + remote + " holds no user folders",
              "make one folder per user in " + remote + ", or empty RemoteScanPath in " + from);
      return;
    }
    // A root of only blanks counts as no root.
    if (base::Trim(server).empty()) {
      Block("No server root: " + serverPathFile_ + " is missing or empty", "folvex-scan-setup server PATH");
      return;
    }
    const std::string root = settings::LocalUsersRoot(server);
    if (!Ports().fs->FolderExists(root)) {
      Block("The folder of the users' inboxes " + root + " does not exist",
            "folvex-scan-setup server PATH, PATH being the folder that holds FilesToArchive");
      return;
    }
    ListUsers(root, "Inboxes");
    // A missing own inbox is only noted, not a block.
    const std::string own = settings::LocalInboxPath(root + "/" + CurrentUser(), "");
    out_ << "  \"Local Inbox\" delivers to " << own
         << (Ports().fs->FolderExists(own) ? "" : " (not there: a close into it would fail)") << "\n";
  }

  void OcrMode(const std::string& server, const std::string& remote) {
    // The watch folder is looked for by the station's own code, on a window model
    // that is never shown.
    frmScanner form;
    // With remote scanning, the form's server path is the remote root rather than serverpath.txt's
    // root.
    form.folders.sServerPath = remote.empty() ? server : remote;
    form.folders.sRemoteScanPath = remote;
    const std::string program = Ports().platform->ProgramFolder();
    const ocr::OcrModeChoice choice =
        ocr::ChooseOcrModeFor(remote, program, [&form] { return ocr::CheckWatchpath(form.ocrState, form.folders); });
    out_ << "OCR mode: " << ocr::OcrModeName(choice.mode)
         << (choice.boxTicked ? "" : ", text recognition unticked at start") << " (" << choice.reason << ")\n";
    // The watch folder is printed only when the form's OCR state holds a non-empty path after the
    // choice.
    if (!form.ocrState.sWatchPath.empty()) out_ << "  Watch folder: " << form.ocrState.sWatchPath << "\n";
    // The OCR program is looked for only in local mode, and its absence does not block.
    if (choice.mode == ocr::OcrMode::Local) {
      const std::string ocrProgram = program + "/" + handoff::kLocalOcrProgram;
      out_ << "  OCR program: " << ocrProgram
           << (FileExists(ocrProgram) ? "" : " (not there: closed jobs wait in ScanTemp)") << "\n";
    }
  }

  void Scanners() {
    const std::string ini = scanner::library::ScannersIniPath();
    const scanner::library::ScannersConfig config = scanner::library::ReadScannersConfig();
    // A missing Scanners.ini is not a block, since every key then takes its default.
    out_ << "Scanners.ini: " << ini << (FileExists(ini) ? "" : " (not there: every key at its default)") << "\n";
    out_ << "  SANE: " << (config.saneDevices ? "asked for its devices" : "left out (SaneDevices=0)")
         << "; virtual scanner: " << (config.virtualScanner ? "listed" : "not listed (VirtualScanner=1 lists it)")
         << "\n";
    const std::string fix = "folvex-scan-setup scanner default \"" + scanner::library::VirtualScannerName() +
                            "\", or a SANE device that folvex-scan-setup scanner list shows";
    const std::optional<std::vector<std::string>> listed = ListedSources();
    // No value means no scanner system answered, which differs from a system that lists no
    // scanner, handled below.
    if (!listed) {
      Block("No scanner system: SANE did not start or is left out, and the virtual scanner is not listed", fix);
      return;
    }
    const std::vector<std::string>& names = *listed;
    out_ << "  Sources: " << CountedNames(names) << "\n";
    // At most one of these blocks is raised: an empty list first, then a missing default source,
    // then a default source that is not listed.
    if (names.empty()) {
      Block("No scanner is listed", fix);
    } else if (config.defaultSource.empty()) {
      Block("No default source: the station would ask for one at its start", fix);
    } else if (std::find(names.begin(), names.end(), config.defaultSource) == names.end()) {
      Block("The default source '" + config.defaultSource + "' is not listed now", fix);
    } else {
      out_ << "  Default source: " << config.defaultSource << "\n";
    }
  }

 private:
  // Lists the user folders under root; them.
  std::vector<std::string> ListUsers(const std::string& root, const std::string& title) {
    std::vector<std::string> users = UserFoldersIn(root);
    out_ << title << " in " << root << ": " << CountedNames(users) << "\n";
    return users;
  }

  std::ostream& out_;
  const std::string serverPathFile_;
  std::optional<std::string> first_;
};

}  // namespace

int RunSetupCheck(std::ostream& out, std::ostream& err) {
  // The check only looks: the folders the station would make are shown as missing.
  const std::string working = TempSettingsPathAsSet();
  Check check(out, working);
  out << "Station of account " << CurrentUser() << ", program folder " << Ports().platform->ProgramFolder() << "\n";
  // Without a working folder, the log file line below is left out too.
  if (base::Trim(working).empty())
    check.Block(
        "No working folder: neither the data folder ($XDG_DATA_HOME, ~/.local/share) nor the documents "
        "folder can be found",
        "give the account a home folder");
  else
    check.Folder("Working folder: ", working);
  const settings::SetupValue remote = check.SetupIni();
  const std::string server = check.ServerRoot();
  check.Inboxes(server, remote);
  check.OcrMode(server, remote.value);
  check.Scanners();
  if (!base::Trim(working).empty())
    out << "Log file: " << DebugLogFolder(working) << "/" << diagnostics::cDebug().FileName() << "\n";
  // Any block at all makes the check fail with kSetupFailed, whichever step raised it.
  if (const auto& first = check.First()) {
    out << "The station would not reach its ready state.\n";
    err << "folvex-scan-setup: " << *first << "\n";
    return kSetupFailed;
  }
  out << "Ready: the station will reach its ready state.\n";
  return 0;
}

}  // namespace folvex::app
