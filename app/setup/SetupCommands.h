#pragma once
// The commands of folvex-scan-setup, the administrator's tool beside the station. Each
// asks the station's own code (locations, Setup.ini, serverpath.txt, the user list's
// folders, the OCR mode, the scanner library), so that what it reports is what the
// station will do. Normal output goes to out, one line per error to err; each returns
// the program's exit status.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace folvex::app {

inline constexpr int kSetupFailed = 1;
inline constexpr int kSetupWrongCommandLine = 2;
// demo: the account has a setup of its own, left as it is.
inline constexpr int kSetupOwnSetupKept = 3;

int RunSetupCheck(std::ostream& out, std::ostream& err);
int RunSetServer(const std::string& path, std::ostream& out, std::ostream& err);
int RunScannerList(std::ostream& out, std::ostream& err);
int RunScannerDefault(const std::string& name, std::ostream& out, std::ostream& err);
int RunDemoSetup(bool localOcr, std::ostream& out, std::ostream& err);

// Helpers the commands share.
// The user folders under a folder, sorted; empty when it cannot be read.
std::vector<std::string> UserFoldersIn(const std::string& folder);
// How many names there are, with the first five: "7 (a, b, c, d, e, ...)", "0".
std::string CountedNames(const std::vector<std::string>& names);
// The names of the sources the scanner library lists; nothing when no scanner system
// starts.
std::optional<std::vector<std::string>> ListedSources();
// The working folder's serverpath.txt.
std::string ServerPathFile();

}  // namespace folvex::app
