/*
 * Forwards the object's path, section, key and default to the private-profile functions on every
 * call.
 */
#include "settings/IniFile.h"

#include <algorithm>

#include "inifiles/PrivateProfile.h"

namespace folvex {

std::string CIniFile::Value() const { return inifiles::GetPrivateProfileString(section_, key_, default_, 255, path_); }

void CIniFile::SetValue(const std::string& text) {
  std::string clean = text;
  clean.erase(std::remove(clean.begin(), clean.end(), '\0'), clean.end());
  // 1 when the write succeeded, else 0.
  lastReturnCode_ = inifiles::WritePrivateProfileString(section_, key_, clean, path_) ? 1 : 0;
}

}  // namespace folvex
