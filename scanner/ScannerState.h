#pragma once
// The scanner's state, written by scanner/ only: what the open scanner can do, how it
// scans, and the scanner preferences saved in Settings.ini.
#include <string>

namespace folvex::scanner {

struct ScannerState {
  bool bFirstCaps = false;  // the next GetCaps is the first for the scanner just opened
  bool bHasControllableUI = false;
  bool bScanWithOptions = false;
  std::string sFileFormat;   // "TIF", "BMP" or "JPG"
  std::string sIniFilePath;  // the working folder's Settings.ini
  // Saved scanner preferences as read from Settings.ini.
  std::string iniFeeder;
  std::string iniDuplex;
  std::string iniColor;
  std::string iniResolution;
  std::string iniPaperSize;
};

// The scanner opened next is new to the window: its first GetCaps learns what it can do.
inline void ExpectNewScanner(ScannerState& scanner) { scanner.bFirstCaps = true; }

// Whether the next scan shows the scanner's own dialog: when "Scan with Options" is
// ticked, and always for a source whose dialog cannot be hidden (the scan is then one
// with options from here on).
inline bool ScansWithOptions(ScannerState& scanner) {
  if (!scanner.bHasControllableUI) scanner.bScanWithOptions = true;
  return scanner.bScanWithOptions;
}

}  // namespace folvex::scanner
