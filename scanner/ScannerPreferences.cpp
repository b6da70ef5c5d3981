// The scanner preferences kept between runs in Settings.ini, section SCAN: read once at
// start-up into the scanner's state (and the boxes they set), written back at every
// shutdown.
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "inifiles/PrivateProfile.h"
#include "scanner/ScannerState.h"
#include "settings/StationFolders.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

constexpr const char* kScanSection = "SCAN";

// Each value is read into a field of fixed width, which holds one character less.
constexpr size_t kFlagWidth = 2;
constexpr size_t kResolutionWidth = 6;
constexpr size_t kPaperSizeWidth = 20;

std::string ReadKey(const std::string& file, const char* key, size_t width) {
  return inifiles::GetPrivateProfileString(kScanSection, key, "", width, file);
}

std::string CheckText(const Control& box) { return box.Value() == 1 ? "1" : "0"; }

// The texts with which the scanner settings show a paper source or a duplex state. A list
// that shows none of them (its design text, or emptied because no scanner could be
// opened) shows no preference, and the saved one is kept.
bool ShowsOneOf(const Control& list, std::initializer_list<const char*> texts) {
  for (const char* text : texts)
    if (base::EqualsIgnoreCase(list.Text(), text)) return true;
  return false;
}

bool ShowsPaperSource(const Control& list) {
  return ShowsOneOf(list, {"Scan from SheetFeeder", "Scan from Flatbed", "Scan from Default Source"});
}

bool ShowsDuplex(const Control& list) {
  return ShowsOneOf(list, {"Duplex ON", "Duplex OFF", "Duplex is not available"});
}

// A field's text up to its first NUL character.
std::string UpToNul(const std::string& field) { return field.substr(0, std::strlen(field.c_str())); }

}  // namespace

void frmScanner::GetIniFileSettings() {
  diagnostics::RunReported("GetIniFileSettings", [&](diagnostics::Step& step) {
    const auto log = [](const std::string& text) { diagnostics::LogEntry(15, "<GetIniFileSettings>  " + text); };
    const auto number = [](const std::string& text) { return base::NumberText(base::Val(text)); };

    step(1);
    scannerState.sIniFilePath = folders.sTempSettingsPath + "/Settings.ini";
    log("sIniFilePath='" + scannerState.sIniFilePath + "'");

    step(2);
    const std::string language = ReadKey(scannerState.sIniFilePath, "OCRLanguage", kFlagWidth);
    const bool french = base::Val(language) == 1;
    (french ? optFrench : optEnglish).SetValue(1);
    log("iniOCRLanguage=" + number(language) + "   " + (french ? "French" : "English"));

    const struct {
      int16_t step;
      const char* key;
      Control& box;
    } boxes[] = {{3, "TrimToSize", chkTrimToSize}, {4, "Previewer", chkPreviewer}, {5, "RequestName", chkRequestName}};
    for (const auto& [boxStep, key, box] : boxes) {
      step(boxStep);
      const std::string value = ReadKey(scannerState.sIniFilePath, key, kFlagWidth);
      box.SetValue(base::Val(value) == 1 ? 1 : 0);
      log(std::string("ini") + key + "=" + number(value));
    }

    step(6);
    scannerState.iniPaperSize = ReadKey(scannerState.sIniFilePath, "PaperSize", kPaperSizeWidth);
    if (base::Val(scannerState.iniPaperSize) == 0) scannerState.iniPaperSize = "3";
    log("iniPaperSize=" + number(scannerState.iniPaperSize));

    step(7);
    scannerState.iniDuplex = ReadKey(scannerState.sIniFilePath, "Duplex", kFlagWidth);
    if (base::Val(scannerState.iniDuplex) == 0) scannerState.iniDuplex = "0";
    log("iniDuplex=" + number(scannerState.iniDuplex));

    step(8);
    scannerState.iniColor = ReadKey(scannerState.sIniFilePath, "Color", kFlagWidth);
    if (base::Val(scannerState.iniColor) == 0) scannerState.iniColor = "0";
    log("iniColor=" + number(scannerState.iniColor));

    step(9);
    scannerState.iniResolution = ReadKey(scannerState.sIniFilePath, "Resolution", kResolutionWidth);
    if (!(base::Val(scannerState.iniResolution) > 0)) scannerState.iniResolution = "200";
    log("iniResolution=" + number(scannerState.iniResolution));

    step(10);
    scannerState.iniFeeder = ReadKey(scannerState.sIniFilePath, "PaperSource", kFlagWidth);
    log("iniFeeder=" + number(scannerState.iniFeeder));
  });
}

void frmScanner::SaveIniSettings() {
  // Start-up ended before the file was named: the preferences go nowhere.
  if (scannerState.sIniFilePath.empty()) return;
  diagnostics::RunReported("SaveIniSettings", [&](diagnostics::Step& step) {
    const auto write = [&](const char* key, const std::string& value) {
      inifiles::WritePrivateProfileString(kScanSection, key, value, scannerState.sIniFilePath);
    };
    step(1);
    write("OCRLanguage", optEnglish.Value() == 1 ? "0" : "1");
    step(2);
    write("AutoTrim", CheckText(chkAutoTrim));
    write("TrimToSize", CheckText(chkTrimToSize));
    write("AutoRotate", CheckText(chkAutoRotate));
    write("Previewer", CheckText(chkPreviewer));
    write("RequestName", CheckText(chkRequestName));
    // Paper source and duplex only from lists that a scanner filled: with no scanner
    // found (unplugged at start) the saved choices stay as they were.
    step(3);
    if (ShowsPaperSource(cmbFeeder))
      write("PaperSource", base::EqualsIgnoreCase(cmbFeeder.Text(), "Scan from SheetFeeder") ? "1" : "0");
    step(4);
    if (ShowsDuplex(cmbDuplex)) write("Duplex", base::EqualsIgnoreCase(cmbDuplex.Text(), "Duplex ON") ? "1" : "0");
    // A list that shows no positive resolution leaves the saved one as it is.
    step(5);
    const std::string resolution = base::NumberText(base::Val(cmbResolution.Text()));
    if (base::Val(resolution) > 0) write("Resolution", resolution);
    step(6);
    write("PaperSize", UpToNul(scannerState.iniPaperSize));
    step(7);
    write("Color", UpToNul(scannerState.iniColor));
  });
}

}  // namespace folvex
