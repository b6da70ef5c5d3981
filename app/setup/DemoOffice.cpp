// folvex-scan-setup demo [--ocr]: a demo office for this account, to try the station
// without a document server or a scanner: a server folder ~/FolvexDemo/server whose
// FilesToArchive holds three users' inboxes (the account's own and two more),
// serverpath.txt naming it, and Scanners.ini with the built-in virtual scanner as the
// default source (SANE left out: it starts faster and quietly). The account's own setup
// is never touched: a serverpath.txt that names another server, or a Scanners.ini that
// names a DefaultSource, counts as one; then nothing is written.
#include <filesystem>
#include <system_error>

#include "app/setup/SetupCommands.h"
#include "base/Text.h"
#include "handoff/HandOff.h"
#include "ocr/OcrModeChoice.h"
#include "ports/Ports.h"
#include "scanner/library/ScannersIni.h"
#include "scanner/library/virtual/VirtualSettings.h"
#include "settings/TextFiles.h"

namespace folvex::app {

namespace {

// The account's own inbox and two of Alice, Bob and Carol.
std::vector<std::string> DemoUsers() {
  std::vector<std::string> users = {CurrentUser()};
  for (const char* name : {"Alice", "Bob", "Carol"})
    if (users.size() < 3 && !base::EqualsIgnoreCase(name, users[0])) users.push_back(name);
  return users;
}

bool MakeServer(const std::string& server, std::ostream& err) {
  for (const std::string& user : DemoUsers()) {
    std::error_code error;
    std::filesystem::create_directories(server + "/FilesToArchive/" + user, error);
    if (error) {
      err << "folvex-scan-setup: " << server << "/FilesToArchive/" << user << " could not be made\n";
      return false;
    }
  }
  return true;
}

// Local text recognition in the demo office: the OCR program must be in the program
// folder; the OCR module's marker file is put beside it.
bool TurnOnLocalOcr(std::ostream& out, std::ostream& err) {
  const std::string program = Ports().platform->ProgramFolder();
  const std::string ocrProgram = program + "/" + handoff::kLocalOcrProgram;
  if (!FileExists(ocrProgram)) {
    err << "folvex-scan-setup: the OCR program " << ocrProgram << " is not there: build the target folvex-ocr, "
        << "or install the package folvex-scan-ocr\n";
    return false;
  }
  const std::string module = program + "/" + ocr::kLocalOcrModule;
  if (!FileExists(module) && !String2File("", module)) {
    err << "folvex-scan-setup: " << module << " could not be written, and local text recognition needs it: "
        << "run folvex-scan-setup demo --ocr as the owner of " << program << "\n";
    return false;
  }
  out << "demo: local text recognition is on (" << module << "); " << handoff::kLocalOcrProgram
      << " takes the closed jobs\n";
  return true;
}

}  // namespace

int RunDemoSetup(bool localOcr, std::ostream& out, std::ostream& err) {
  const std::string server = Ports().platform->HomeFolder() + "/FolvexDemo/server";
  const std::string serverFile = ServerPathFile();
  const std::string scannersIni = scanner::library::ScannersIniPath();
  // Set up before: folders removed since come back.
  if (FileExists(serverFile) && File2String(serverFile) == server) {
    if (localOcr && !TurnOnLocalOcr(out, err)) return kSetupFailed;
    return MakeServer(server, err) ? 0 : kSetupFailed;
  }

  std::vector<std::string> own;
  if (FileExists(serverFile)) own.push_back(serverFile);
  if (!scanner::library::ReadScannersConfig().defaultSource.empty()) own.push_back(scannersIni);
  if (!own.empty()) {
    out << "demo: your own setup is in place, left as it is:";
    for (const std::string& file : own) out << " " << file;
    out << "\n";
    if (localOcr)
      out << "demo: local text recognition is not turned on: --ocr sets it up in the demo office only, and "
             "the demo office is not made over your own setup\n";
    return kSetupOwnSetupKept;
  }

  if (localOcr && !TurnOnLocalOcr(out, err)) return kSetupFailed;
  if (!MakeServer(server, err)) return kSetupFailed;
  // The station reads serverpath.txt whole: no line end.
  if (!String2File(server, serverFile)) {
    err << "folvex-scan-setup: " << serverFile << " could not be written\n";
    return kSetupFailed;
  }
  const std::vector<std::string> users = DemoUsers();
  out << "demo: demo office in " << server << " (inboxes of " << users[0] << " " << users[1] << " " << users[2]
      << " under FilesToArchive)\n";
  if (FileExists(scannersIni)) {
    out << "demo: " << scannersIni << " names no DefaultSource and is left as it is: the station asks for a "
        << "scanner at its first start (add VirtualScanner=1 to list the virtual scanner)\n";
    return 0;
  }
  const std::string virtualName = scanner::library::VirtualScannerName();
  if (!scanner::library::WriteScannersKey("Scanners", "VirtualScanner", "1") ||
      !scanner::library::WriteScannersKey("Scanners", "SaneDevices", "0") ||
      !scanner::library::WriteDefaultSource(virtualName)) {
    err << "folvex-scan-setup: " << scannersIni << " could not be written\n";
    return kSetupFailed;
  }
  out << "demo: default source: " << virtualName << ". For a SANE scanner, delete the line SaneDevices=0 from "
      << scannersIni << " and pick the scanner with File > Select a Scanner\n";
  return 0;
}

}  // namespace folvex::app
