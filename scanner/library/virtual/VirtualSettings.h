#pragma once
// How the built-in virtual scanner behaves: [VirtualScanner] of Scanners.ini.
#include <string>
#include <vector>

namespace folvex::scanner::library {

// The errors the virtual scanner can report at a chosen page.
enum class VirtualError { Jam, CoverOpen, DoubleFeed, IOError, DeviceGone };

struct VirtualSettings {
  std::string name = "Folvex Virtual Scanner";
  int feederPages = 3;  // sheets in the feeder at the start of each run
  bool hasFeeder = true;
  bool hasFlatbed = true;
  bool hasDuplex = true;
  std::vector<int> pixelTypes;      // TWPT values offered
  std::vector<double> resolutions;  // dpi offered
  std::vector<int> paperSizes;      // TWSS values offered

  // Ways to fail.
  bool refuseOpen = false;
  std::vector<double> refusedResolutions;
  std::vector<int> refusedPaperSizes;
  bool refuseDuplex = false;
  bool refuse24Bit = false;
  bool controllableUI = true;
  bool emptyFeeder = false;
  int errorAtPage = 0;  // 0: never; else the page of each run that fails
  VirtualError error = VirtualError::Jam;
  int warmUpChecks = 0;  // times each run is answered "warming up" before it starts
  // A folder of page images (TIFF) fed in place of the drawn test pages; empty: none.
  std::string pageImages;
};

// The settings as Scanners.ini gives them: the default for every key that is missing,
// and for every value it does not understand (logged as such).
VirtualSettings ReadVirtualSettings();
// The name alone, for the source list.
std::string VirtualScannerName();

}  // namespace folvex::scanner::library
