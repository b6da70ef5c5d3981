#pragma once
// The XDG base folders: an environment variable when it holds an absolute path,
// otherwise the default under the home folder.
#include <string>

namespace folvex {

// $XDG_CONFIG_HOME, else home + "/.config".
std::string XdgConfigHome(const std::string& home);

}  // namespace folvex
