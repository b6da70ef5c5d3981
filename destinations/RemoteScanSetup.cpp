// "Remote Scan Setup": switches between local and remote mode. Every switch is written
// to Setup.ini first and then ends the program; the new mode starts with the next run.
#include <string>

#include "base/AppTitle.h"
#include "destinations/FolderPicker.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"
#include "settings/PathMap.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

namespace destinations {

namespace {

const std::string kRestartReason =
    "The Folvex Scan Program needs to be restarted after changing the \"Remote Scan\" option";
const std::string kRestartMessage = kRestartReason + ". The program will now close";

// Remote mode off: RemoteScanPath emptied, then the restart. True when the program is
// ending; the station stays in remote mode until Setup.ini says otherwise.
bool SwitchRemoteOff(frmScanner& window, diagnostics::Step& step) {
  diagnostics::LogEntry(15, "<mnuRemoteScan_Click>  RemoteScan=True");
  step(3);
  if (!SaveRemoteScanPath("")) return false;
  window.mnuRemoteScan.SetValue(0);
  step(4);
  settings::ChooseRemoteScanRoot(
      window.folders, "", settings::ReadServerPathFile(inifiles::ServerPathFileIn(window.folders.sTempSettingsPath)));
  diagnostics::LogEntry(15, "<mnuRemoteScan_Click>  sServerPath='" + window.folders.sServerPath + "'");
  step(5);
  Ports().desktop->MsgBox(kRestartMessage, vbOKOnly, "Re-Start Program");
  diagnostics::LogEntry(15, "<mnuRemoteScan_Click>  Shutdown Application. " + kRestartReason);
  window.Unload();
  return true;
}

// Remote mode on: a root picked, confirmed and written, then the restart. The picker is
// offered whenever the check mark is clear, also after an unreachable root at start-up;
// a choice that is declined or cannot be saved is forgotten. True when the program is
// ending.
bool SwitchRemoteOn(frmScanner& window, diagnostics::Step& step) {
  Desktop& desktop = *Ports().desktop;
  diagnostics::LogEntry(15, "<mnuRemoteScan_Click>  RemoteScan=False");
  step(6);
  FileSystem& fs = *Ports().fs;
  const std::string fixed = FixedRemoteFolder();
  if (!fs.FolderExists(fixed)) fs.CreateFolder(fixed);  // so that it can be picked
  step(7);
  const std::string chosen = FolderBrowse();
  step(8);
  if (chosen.empty()) return false;
  if (!FitsSetupIni(chosen)) {
    desktop.MsgBox("The folder " + chosen +
                       " cannot be the Remote Scan Path: its name holds a line break, which Setup.ini cannot keep. "
                       "Please rename the folder or select another one.",
                   vbOKOnly, base::kAppTitle);
    return false;
  }
  if (desktop.MsgBox("Are you sure that you want to change the Remote Scan Path?", vbYesNo, "Confirm Change") != vbYes)
    return false;
  step(9);
  if (!SaveRemoteScanPath(chosen)) return false;
  settings::ChooseRemoteScanRoot(window.folders, chosen, chosen);
  step(10);
  desktop.MsgBox(kRestartMessage, vbOKOnly, "Re-Start Program");
  window.Unload();
  return true;
}

}  // namespace

}  // namespace destinations

void frmScanner::mnuRemoteScan_Click() {
  diagnostics::RunReported("mnuRemoteScan_Click", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::LogEntry(15, "<mnuRemoteScan_Click>  Start.");
    step(2);
    const bool ending = mnuRemoteScan.Value() != 0 ? destinations::SwitchRemoteOff(*this, step)
                                                   : destinations::SwitchRemoteOn(*this, step);
    if (!ending) diagnostics::LogEntry(15, "<mnuRemoteScan_Click>  End.");
  });
}

}  // namespace folvex
