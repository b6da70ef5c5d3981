#pragma once
// The XDG base folders: an environment variable when it holds an absolute path,
// otherwise the default under the home folder.
#include <string>

namespace folvex::base {

// The variable's value when it is an absolute path; empty text otherwise, since the
// XDG rules ignore a relative folder.
std::string XdgVariable(const char* name);
// $XDG_CONFIG_HOME, else home + "/.config".
std::string XdgConfigHome(const std::string& home);
// The scanner library's settings file: XdgConfigHome(home) + "/FolvexScan/Scanners.ini".
std::string ScannersIniIn(const std::string& home);
// The user's station settings file: XdgConfigHome(home) + "/FolvexScan/Setup.ini".
std::string UserSetupIniIn(const std::string& home);

}  // namespace folvex::base
