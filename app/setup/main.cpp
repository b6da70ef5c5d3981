// folvex-scan-setup: the administrator's command beside the station. It puts the
// station's own code together without a window (the Linux platform under the station's
// name, so that it finds the same files, the file system, boxes as lines on stderr) and
// runs one command.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/linux/LinuxFileSystem.h"
#include "app/linux/LinuxPlatform.h"
#include "app/setup/ConsoleDesktop.h"
#include "app/setup/SetupCommands.h"
#include "base/Text.h"
#include "diagnostics/RunDiagnostics.h"
#include "ports/Ports.h"

namespace {

// The exit statuses listed here are kSetupFailed (1), kSetupWrongCommandLine (2) and
// kSetupOwnSetupKept (3).
const char* const kUsage =
    "Usage: folvex-scan-setup COMMAND\n"
    "\n"
    "Sets up and checks the Folvex Scan station of the account that runs it.\n"
    "\n"
    "  check                  what the station will use (working folder, Setup.ini,\n"
    "                         serverpath.txt, the inboxes, the OCR mode, the scanners,\n"
    "                         the log file) and whether it reaches its ready state;\n"
    "                         exit status 0 only then, otherwise the first reason and\n"
    "                         the command that fixes it on stderr\n"
    "  server PATH            writes serverpath.txt: PATH is the server root, the folder\n"
    "                         holding FilesToArchive with one inbox folder per user\n"
    "  scanner list           the scanners SANE and the built-in virtual scanner offer\n"
    "  scanner default NAME   makes NAME (as the list shows it) the default source\n"
    "  demo [--ocr]           a demo office: ~/FolvexDemo/server with three inboxes, the\n"
    "                         virtual scanner as the default source; an account's own\n"
    "                         setup is left as it is (exit status 3). --ocr also turns\n"
    "                         on local text recognition (FolvexOcr.exe must be in the\n"
    "                         program folder)\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done, 1 failed (one line on stderr says why), 2 wrong command line.\n";

// Every command-line mistake ends here: one line on stderr, nothing on stdout, and exit status 2.
int WrongCommandLine(const std::string& why) {
  std::cerr << "folvex-scan-setup: " << why << "; folvex-scan-setup --help lists the commands\n";
  return folvex::app::kSetupWrongCommandLine;
}

// A command is taken only with its exact argument count. A known word with extra or missing
// arguments, such as "check now" or "scanner default", falls through to the final error rather
// than running.
int Run(const std::vector<std::string>& args) {
  using namespace folvex::app;
  std::ostream& out = std::cout;
  std::ostream& err = std::cerr;
  // A run with no arguments is a wrong command line, not a request for help.
  if (args.empty()) return WrongCommandLine("no command");
  const std::string& command = args[0];
  // Help prints the usage on stdout and exits with 0, unlike the wrong-command-line path.
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return 0;
  }
  if (command == "check" && args.size() == 1) return RunSetupCheck(out, err);
  if (command == "server" && args.size() == 2) return RunSetServer(args[1], out, err);
  if (command == "scanner" && args.size() == 2 && args[1] == "list") return RunScannerList(out, err);
  if (command == "scanner" && args.size() == 3 && args[1] == "default") return RunScannerDefault(args[2], out, err);
  if (command == "demo" && args.size() == 1) return RunDemoSetup(false, out, err);
  if (command == "demo" && args.size() == 2 && args[1] == "--ocr") return RunDemoSetup(true, out, err);
  // The message names only the first word, even when the fault lies in the arguments after it.
  return WrongCommandLine("'" + command + "' with these arguments is no command");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace folvex;
  // With SIGXFSZ ignored, a write past the file-size limit returns EFBIG, which the station
  // reports as a full disk, instead of the signal killing the process.
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write, as in the station
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The station's name: the same log folder, lock and program folder as the station.
  LinuxPlatform platform({.programFolder = "", .programName = "FolvexScan", .lockPath = ""});
  // --version is answered before the file system, the desktop and the ports are built, because it
  // needs only the platform's version.
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "folvex-scan-setup " << base::VersionText(platform.Version()) << "\n";
    return 0;
  }
  LinuxFileSystem fileSystem;
  app::ConsoleDesktop desktop;
  diagnostics::RunDiagnostics diagnostics;
  // The ports point at locals of main, which live until Run returns. The slots given as nullptr
  // stay empty for every command.
  const ScopedPorts ports({&platform, &desktop, &fileSystem, nullptr, nullptr, nullptr, nullptr, &diagnostics});
  return Run(args);
}
