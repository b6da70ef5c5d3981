/*
 * Reads and writes keys of Scanners.ini through the private-profile functions. The readers build
 * flags and number lists on top of plain string reads, and ReadScannersConfig gathers the three
 * [Scanners] keys the source manager consults.
 */
#include "scanner/library/ScannersIni.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/Text.h"
#include "base/XdgFolders.h"
#include "inifiles/PrivateProfile.h"
#include "ports/Ports.h"

namespace folvex::scanner::library {

namespace {
// The longest value read from a key; anything longer comes back cut to this limit.
constexpr size_t kValueLimit = 4096;
}

// The path is worked out on each call, so every read sees the current home folder.
std::string ScannersIniPath() { return base::ScannersIniIn(Ports().platform->HomeFolder()); }

std::string ReadScannersKey(const std::string& section, const std::string& key, const std::string& defaultValue) {
  return inifiles::GetPrivateProfileString(section, key, defaultValue, kValueLimit, ScannersIniPath());
}

bool ReadScannersFlag(const std::string& section, const std::string& key, bool defaultValue) {
  const std::string value = ReadScannersKey(section, key, "");
  // An empty or missing value gives the default; otherwise any value that does not read as zero
  // counts as true, so "0" is false and "2" is true.
  return value.empty() ? defaultValue : base::Val(value) != 0;
}

std::vector<double> ReadScannersNumbers(const std::string& section, const std::string& key,
                                        const std::vector<double>& defaultValues) {
  std::stringstream list(ReadScannersKey(section, key, ""));
  std::vector<double> values;
  // Blank items are skipped, so "300, ,600" gives {300, 600}, while "," yields no values and falls
  // back to the defaults.
  for (std::string item; std::getline(list, item, ',');)
    if (!base::Trim(item).empty()) values.push_back(base::Val(item));
  return values.empty() ? defaultValues : values;
}

ScannersConfig ReadScannersConfig() {
  ScannersConfig config;
  config.defaultSource = base::Trim(ReadScannersKey("Scanners", "DefaultSource", ""));
  config.virtualScanner = ReadScannersFlag("Scanners", "VirtualScanner", false);
  // SANE is on unless the file turns it off.
  config.saneDevices = ReadScannersFlag("Scanners", "SaneDevices", true);
  return config;
}

bool WriteScannersKey(const std::string& section, const std::string& key, const std::string& value) {
  const std::filesystem::path path = ScannersIniPath();
  std::error_code ec;
  // The error code is ignored; if the folder cannot be made, the write below fails and its false
  // is returned.
  std::filesystem::create_directories(path.parent_path(), ec);  // a missing folder fails the write, returned
  return inifiles::WritePrivateProfileString(section, key, value, path.string());
}

bool WriteDefaultSource(const std::string& name) { return WriteScannersKey("Scanners", "DefaultSource", name); }

}  // namespace folvex::scanner::library
