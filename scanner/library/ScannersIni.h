#pragma once
// The scanner library's own settings file, Scanners.ini in the user's configuration
// folder: which sources are listed and which one is the default.
#include <string>
#include <vector>

namespace folvex::scanner::library {

// $XDG_CONFIG_HOME/FolvexScan/Scanners.ini, else ~/.config/FolvexScan/Scanners.ini.
std::string ScannersIniPath();

// One key of Scanners.ini, or the default when the file, section or key is missing.
std::string ReadScannersKey(const std::string& section, const std::string& key, const std::string& defaultValue);
bool ReadScannersFlag(const std::string& section, const std::string& key, bool defaultValue);
// A comma-separated list of numbers; the default when the key is missing or empty.
std::vector<double> ReadScannersNumbers(const std::string& section, const std::string& key,
                                        const std::vector<double>& defaultValues);

struct ScannersConfig {
  std::string defaultSource;    // [Scanners] DefaultSource
  bool virtualScanner = false;  // [Scanners] VirtualScanner=1 lists the virtual scanner
  bool saneDevices = true;      // [Scanners] SaneDevices=0 leaves SANE out
};
ScannersConfig ReadScannersConfig();

// Writes one key, creating the folder; false when it could not.
bool WriteScannersKey(const std::string& section, const std::string& key, const std::string& value);
// Writes [Scanners] DefaultSource, creating the folder; false when it could not.
bool WriteDefaultSource(const std::string& name);

}  // namespace folvex::scanner::library
