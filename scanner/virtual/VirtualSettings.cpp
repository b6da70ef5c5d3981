/*
 * Builds the virtual scanner's settings from the VirtualScanner section of the scanners INI, with
 * each key falling back to a default when absent. Number lists are read as doubles and truncated
 * to int for pixel types and paper sizes.
 */
#include "scanner/virtual/VirtualSettings.h"

#include "base/Text.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/PaperSizes.h"
#include "scanner/library/ScannersIni.h"

namespace folvex {

namespace {

constexpr const char* kSection = "VirtualScanner";

std::vector<double> AllResolutions() {
  std::vector<double> dpi;
  // The default resolutions run from 100 to 600 dpi in steps of 50, eleven values.
  for (double value = 100; value <= 600; value += 50) dpi.push_back(value);
  return dpi;
}

std::vector<double> AllPaperSizeValues() {
  std::vector<double> values;
  for (const PaperSize& size : AllPaperSizes()) values.push_back(size.twss);
  return values;
}

// Each number is converted by truncation toward zero, so 2.9 becomes 2.
std::vector<int> Whole(const std::vector<double>& numbers) { return {numbers.begin(), numbers.end()}; }

VirtualError ErrorNamed(const std::string& name) {
  if (EqualsIgnoreCase(name, "CoverOpen")) return VirtualError::CoverOpen;
  if (EqualsIgnoreCase(name, "DoubleFeed")) return VirtualError::DoubleFeed;
  if (EqualsIgnoreCase(name, "IOError")) return VirtualError::IOError;
  if (EqualsIgnoreCase(name, "DeviceGone")) return VirtualError::DeviceGone;
  // Any other name, whether "Jam", unknown or empty, gives Jam.
  return VirtualError::Jam;
}

}  // namespace

VirtualSettings ReadVirtualSettings() {
  VirtualSettings s;
  // The struct's own name is kept when the key is missing.
  s.name = ReadScannersKey(kSection, "Name", s.name);
  s.feederPages = static_cast<int>(Val(ReadScannersKey(kSection, "FeederPages", "3")));
  s.hasFeeder = ReadScannersFlag(kSection, "Feeder", true);
  s.hasFlatbed = ReadScannersFlag(kSection, "Flatbed", true);
  s.hasDuplex = ReadScannersFlag(kSection, "Duplex", true);
  // Defaults to all three pixel types: black and white, grey and RGB.
  s.pixelTypes = Whole(ReadScannersNumbers(kSection, "PixelTypes", {TWPT_BW, TWPT_GRAY, TWPT_RGB}));
  s.resolutions = ReadScannersNumbers(kSection, "Resolutions", AllResolutions());
  s.paperSizes = Whole(ReadScannersNumbers(kSection, "PaperSizes", AllPaperSizeValues()));
  s.refuseOpen = ReadScannersFlag(kSection, "RefuseOpen", false);
  // The refusal lists default to empty.
  s.refusedResolutions = ReadScannersNumbers(kSection, "RefuseResolutions", {});
  s.refusedPaperSizes = Whole(ReadScannersNumbers(kSection, "RefusePaperSizes", {}));
  s.refuseDuplex = ReadScannersFlag(kSection, "RefuseDuplex", false);
  s.refuse24Bit = ReadScannersFlag(kSection, "Refuse24Bit", false);
  s.controllableUI = ReadScannersFlag(kSection, "ControllableUI", true);
  s.emptyFeeder = ReadScannersFlag(kSection, "EmptyFeeder", false);
  // ErrorAtPage defaults to 0 and ErrorKind to Jam.
  s.errorAtPage = static_cast<int>(Val(ReadScannersKey(kSection, "ErrorAtPage", "0")));
  s.error = ErrorNamed(ReadScannersKey(kSection, "ErrorKind", "Jam"));
  return s;
}

}  // namespace folvex
