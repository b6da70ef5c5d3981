#include "base/XdgFolders.h"

#include <cstdlib>

namespace folvex {

std::string XdgConfigHome(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative folder.
  return config && config[0] == '/' ? std::string(config) : home + "/.config";
}

}  // namespace folvex
