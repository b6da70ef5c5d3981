// Help > "About Folvex Scan": what this station is and what it uses, for the person at
// the station and for whoever helps them on the telephone.
#include "base/Text.h"
#include "diagnostics/ErrorReport.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

void frmScanner::mnuAbout_Click() {
  diagnostics::RunReported("mnuAbout_Click", [&](diagnostics::Step& step) {
    step(1);
    std::string text = "Folvex Scan " + base::VersionText(Ports().platform->Version()) + "\r\n\r\n";
    text += "Working folder: " + folders.sTempSettingsPath + "\r\n";
    if (const diagnostics::cDebug* log = diagnostics::DebugLog())
      text += "Log file: " + log->Path() + "/" + log->FileName() + "\r\n";
    step(2);
    std::string setupFiles;
    for (const std::string& file : settings::SetupIniFiles(false))
      if (FileExists(file)) setupFiles += (setupFiles.empty() ? "" : ", ") + file;
    text += "Setup.ini read: " + (setupFiles.empty() ? std::string("none") : setupFiles) + "\r\n";
    step(3);
    const std::string scanner = Ports().twain ? Ports().twain->TWAIN_DefaultSourceNameVB() : "";
    text += "Scanner in use: " + (base::Trim(scanner).empty() ? std::string("none") : scanner);
    step(4);
    Ports().desktop->MsgBox(text, vbOKOnly + vbInformation, "About Folvex Scan");
  });
}

}  // namespace folvex
