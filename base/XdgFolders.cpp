/*
 * Finds the config folder under the XDG rules and places the station's two settings files in a
 * FolvexScan folder beneath it.
 */
#include "base/XdgFolders.h"

#include <cstdlib>

namespace folvex::base {

std::string XdgVariable(const char* name) {
  const char* value = std::getenv(name);
  // An unset, empty or relative value such as "cfg" gives empty text, and the caller then falls
  // back to home + "/.config".
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string XdgConfigHome(const std::string& home) {
  const std::string config = XdgVariable("XDG_CONFIG_HOME");
  return config.empty() ? home + "/.config" : config;
}

std::string ScannersIniIn(const std::string& home) { return XdgConfigHome(home) + "/FolvexScan/Scanners.ini"; }

std::string UserSetupIniIn(const std::string& home) { return XdgConfigHome(home) + "/FolvexScan/Setup.ini"; }

}  // namespace folvex::base
