#include <algorithm>

#include "app/setup/SetupCommands.h"
#include "base/Ports.h"
#include "settings/SpecialFolders.h"

namespace folvex::app {

std::vector<std::string> UserFoldersIn(const std::string& folder) {
  std::vector<std::string> names;
  try {
    names = Ports().fs->ListFolders(folder);
  } catch (...) {
    return {};
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string FirstNames(const std::vector<std::string>& names, size_t count) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < count; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > count) text += ", ...";
  return text;
}

std::string ServerPathFile() { return GetTempSettingsPath() + "/serverpath.txt"; }

}  // namespace folvex::app
