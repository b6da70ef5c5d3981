#pragma once
// The station's places: special folders, the settings folder, the working folder and
// the remote scan root kept in the program folder's Setup.ini.
#include <cstdint>
#include <string>

namespace folvex {

// A special folder's path, or empty text when the platform cannot give it.
std::string GetFolderPath(int32_t folderId, int32_t flags);
// The text up to its first NUL character.
std::string TrimNull(const std::string& text);
// The settings folder (Setup.ini's SettingsFolder, "*My Documents*" standing for the
// documents folder; the documents folder without Setup.ini), created if missing.
std::string GetSettingsPath();
// The working folder: the application-data folder's "FolvexTemp", created if missing.
std::string GetTempSettingsPath();
// The configured remote scan root, checked and logged; empty when none.
std::string GetRemoteScanPath();
// Writes the remote scan root into Setup.ini.
void SaveRemoteScanPath(const std::string& sRemoteScanPath);

}  // namespace folvex
