/*
 * Turns the arguments after the program's name into a CommandLineAnswer. No arguments leave the
 * defaults, so the window opens. A lone help or version request fills the text for stdout, and
 * anything else gives exit status 2 with a message for stderr. The help text and the version line
 * are built here; the version comes from the compile-time version numbers, not from the platform.
 */
#include "app/CommandLine.h"

#include "base/Text.h"
#include "base/Version.h"
#include "diagnostics/ExitStatus.h"

namespace folvex::app {

namespace {

std::string VersionLine() {
  return "Folvex Scan " + base::VersionText({FOLVEX_VERSION_MAJOR, FOLVEX_VERSION_MINOR, FOLVEX_VERSION_REVISION}) +
         "\n";
}

std::string HelpText() {
  return std::string(
             "Usage: FolvexScan [--help | --version]\n"
             "\n"
             "Opens the Folvex Scan station: pick the user to scan to, start a scan job, feed\n"
             "pages and close the job; its pages become one PDF in that user's inbox, or go to\n"
             "the OCR program.\n"
             "\n"
             "  --help     this text\n"
             "  --version  the program's version\n"
             "\n"
             "Files of this account:\n"
             "  ~/.local/share/FolvexTemp/serverpath.txt   the server root (its FilesToArchive\n"
             "                                             holds the users' inboxes)\n"
             "  ~/.local/share/FolvexTemp/FolvexScan/Log Files/   the day logs\n"
             "  ~/.config/FolvexScan/Scanners.ini          the scanner in use\n"
             "  Setup.ini beside the program and in ~/.config/FolvexScan\n"
             "\n"
             "Exit status: 0 when the window was closed; 1 when the station could not start or\n"
             "ended on an error (the log says why; '") +
         diagnostics::kSetupCheckCommand +
         "' tells what is missing);\n"
         "2 for a wrong command line; 3 when the station already runs for this account\n"
         "(its window is brought to the front).\n";
}

}  // namespace

CommandLineAnswer ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLineAnswer answer;
  // Empty input keeps startStation true and exitStatus 0; any argument at all keeps the window
  // closed, even when the request is answered.
  if (arguments.empty()) return answer;
  answer.startStation = false;
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    answer.out = HelpText();
  } else if (arguments.size() == 1 && arguments[0] == "--version") {
    answer.out = VersionLine();
  } else {
    answer.exitStatus = kExitWrongCommandLine;
    // Only the first argument is named. For {"--help", "x"} the size test fails, so the answer is
    // status 2 and the message cites '--help'.
    answer.err = "FolvexScan: unknown argument '" + arguments[0] + "'; FolvexScan --help lists what it takes\n";
  }
  return answer;
}

}  // namespace folvex::app
