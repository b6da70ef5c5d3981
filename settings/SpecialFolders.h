#pragma once
// The station's places: special folders, the settings folder, the working folder and
// the remote scan root kept in Setup.ini. Setup.ini is two files: the program folder's
// (an administrator's) and the user's own in $XDG_CONFIG_HOME/FolvexScan, whose values
// win; together they count as one file.
#include <cstdint>
#include <string>
#include <vector>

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
// Where GetSettingsPath and GetTempSettingsPath find their folders, without making them
// (for a look that must change nothing).
std::string SettingsPathAsSet();
std::string TempSettingsPathAsSet();
// The configured remote scan root, checked and logged; empty when none.
std::string GetRemoteScanPath();
// Writes the remote scan root into the program folder's Setup.ini when that can be
// written, otherwise into the user's own, so that the next start reads it. False, after
// reporting, when the value holds a line break or no Setup.ini took it.
bool SaveRemoteScanPath(const std::string& sRemoteScanPath);
// False when the text holds a line break, which would add lines to Setup.ini.
bool FitsSetupIni(const std::string& value);
// The fixed folder that remote users of a terminal session choose: $HOME/FolvexScan.
std::string FixedRemoteFolder();

namespace settings {

// A key of [DEFAULTPATHS] as the station reads it: from the user's Setup.ini when that
// holds the key (even empty), else from the program folder's.
struct SetupValue {
  std::string value;  // empty text when neither file holds the key
  std::string file;   // the file it came from; empty when neither holds it
};
SetupValue WhereSetupValue(const std::string& key);

// The two Setup.ini files: the program folder's and the user's own, in that order, or
// the user's first.
std::vector<std::string> SetupIniFiles(bool userFirst);

}  // namespace settings

}  // namespace folvex
