/*
 * Builds VirtualSettings from the [VirtualScanner] section of Scanners.ini, key by key. Each
 * reader is given the struct's own default, so a missing key keeps it. Counts and the error kind
 * are checked here and logged through ScannerFailure when not understood. Lists and flags go
 * through the shared Scanners.ini readers.
 */
#include "scanner/library/virtual/VirtualSettings.h"

#include <algorithm>
#include <utility>

#include "base/Text.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PaperSizes.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/ScannersIni.h"

namespace folvex::scanner::library {

namespace {

constexpr const char* kSection = "VirtualScanner";

std::vector<double> AllResolutions() {
  std::vector<double> dpi;
  // 100 to 600 in steps of 50: eleven values.
  for (double value = 100; value <= 600; value += 50) dpi.push_back(value);
  return dpi;
}

// Held as doubles because the list reader deals in doubles; Whole turns them back.
std::vector<double> AllPaperSizeValues() {
  std::vector<double> values;
  for (const PaperSize& size : AllPaperSizes()) values.push_back(size.twss);
  return values;
}

// Each number converts to int by dropping its fraction, so 1.9 becomes 1.
std::vector<int> Whole(const std::vector<double>& numbers) { return {numbers.begin(), numbers.end()}; }

void NotUnderstood(const std::string& key, const std::string& value, const std::string& used) {
  ScannerFailure("Scanners.ini [" + std::string(kSection) + "] " + key + "='" + value +
                 "' is not understood; the virtual scanner uses " + used + ".");
}

// A count (digits alone); the default for anything else.
int ReadCount(const char* key, int defaultValue) {
  const std::string text = base::Trim(ReadScannersKey(kSection, key, ""));
  if (text.empty()) return defaultValue;
  // Digits alone, at most nine, so stoi cannot overflow an int. Values such as "-1", "3 pages" and
  // "1e3" are logged and give the default.
  if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    NotUnderstood(key, text, std::to_string(defaultValue));
    return defaultValue;
  }
  return std::stoi(text);
}

VirtualError ReadErrorKind() {
  constexpr std::pair<const char*, VirtualError> kKinds[] = {{"Jam", VirtualError::Jam},
                                                             {"CoverOpen", VirtualError::CoverOpen},
                                                             {"DoubleFeed", VirtualError::DoubleFeed},
                                                             {"IOError", VirtualError::IOError},
                                                             {"DeviceGone", VirtualError::DeviceGone}};
  const std::string name = base::Trim(ReadScannersKey(kSection, "ErrorKind", ""));
  // An empty value means Jam; a name matches whatever its letter case, so "coverOpen" selects
  // CoverOpen.
  if (name.empty()) return VirtualError::Jam;
  for (const auto& [kind, error] : kKinds)
    if (base::EqualsIgnoreCase(name, kind)) return error;
  NotUnderstood("ErrorKind", name, "Jam");
  return VirtualError::Jam;
}

}  // namespace

// The default name is the struct's own, so both readers give the same name when the key is
// missing.
std::string VirtualScannerName() { return ReadScannersKey(kSection, "Name", VirtualSettings().name); }

VirtualSettings ReadVirtualSettings() {
  VirtualSettings s;
  s.name = VirtualScannerName();
  s.feederPages = ReadCount("FeederPages", s.feederPages);
  s.hasFeeder = ReadScannersFlag(kSection, "Feeder", true);
  s.hasFlatbed = ReadScannersFlag(kSection, "Flatbed", true);
  s.hasDuplex = ReadScannersFlag(kSection, "Duplex", true);
  s.pixelTypes = Whole(ReadScannersNumbers(kSection, "PixelTypes", {TWPT_BW, TWPT_GRAY, TWPT_RGB}));
  s.resolutions = ReadScannersNumbers(kSection, "Resolutions", AllResolutions());
  s.paperSizes = Whole(ReadScannersNumbers(kSection, "PaperSizes", AllPaperSizeValues()));
  s.refuseOpen = ReadScannersFlag(kSection, "RefuseOpen", false);
  s.refusedResolutions = ReadScannersNumbers(kSection, "RefuseResolutions", {});
  s.refusedPaperSizes = Whole(ReadScannersNumbers(kSection, "RefusePaperSizes", {}));
  s.refuseDuplex = ReadScannersFlag(kSection, "RefuseDuplex", false);
  s.refuse24Bit = ReadScannersFlag(kSection, "Refuse24Bit", false);
  s.controllableUI = ReadScannersFlag(kSection, "ControllableUI", true);
  s.emptyFeeder = ReadScannersFlag(kSection, "EmptyFeeder", false);
  // ErrorAtPage and WarmUpChecks go through ReadCount, so a negative value is never read.
  s.errorAtPage = ReadCount("ErrorAtPage", s.errorAtPage);
  s.error = ReadErrorKind();
  s.warmUpChecks = ReadCount("WarmUpChecks", s.warmUpChecks);
  s.pageImages = base::Trim(ReadScannersKey(kSection, "PageImages", ""));
  return s;
}

}  // namespace folvex::scanner::library
