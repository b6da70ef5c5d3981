#pragma once
// The one fixture of the scan-job tests: the window after the real start-up on a
// temporary home (the virtual scanner as default source, the server folder present),
// the virtual scanner (or the SANE test backend) behind a scanner library that keeps a
// copy of every page it delivers, the real imaging back end and the scripted desktop.
// Each run's settings are chosen in the window's lists, as a user chooses them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scanner/library/TwainScannerLibrary.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/scanner/ScannerTestSupport.h"
#include "window/frmScanner.h"

namespace folvex::test {

// The real scanner library; each page it writes is also kept here. afterPage runs once
// a page (counted from 1 over the library's life) is in the acquisition file.
class RecordingScanner : public scanner::library::TwainScannerLibrary {
 public:
  std::vector<std::string> delivered;
  std::function<void(int page, const std::string& path)> afterPage;
  using scanner::library::TwainScannerLibrary::TwainScannerLibrary;
  int TWAIN_AcquireToFilename(long hwnd, const std::string& path) override;
};

// What a scanner run is set up with: entries of the window's settings lists. Small
// pages keep the runs quick; 200 dpi keeps the Local route open (below it the OCR box
// is unticked).
struct RunSettings {
  std::string color = "Scan in Black & White";
  int dpi = 200;
  std::string paper = "Paper Size: A6";
  bool feeder = false;  // choose the feeder (Scan chooses it itself when it is loaded)
};

class ScanJobFixture : public ScannerTest {
 protected:
  ScanJobFixture();
  ~ScanJobFixture() override;

  // The virtual scanner alone, with these [VirtualScanner] lines; it reads them when
  // it opens next, at the next choice of a setting or the next run.
  void UseVirtualScanner(const std::string& lines = "");
  // The first device of SANE's test backend, which feeds ten pages a run.
  void UseSaneTestBackend();
  // Pages to the local OCR program (image-<n>.tif) or into image.tif.
  void ChooseRoute(bool localOcr);

  // Click "Start Scan Job" / "Add Pages" with the scanner set up for the run.
  void StartJob(const RunSettings& run = {});
  void AddPages(const RunSettings& run = {});

  std::filesystem::path ScanTemp() const;
  std::filesystem::path JobFolder(int job = 1) const;
  // Writes the bytes of the page the scanner delivered n-th (from 1) to a file.
  std::string DeliveredFile(int n);
  // The window's job commands, in the order: Start, list, two menus, Add, Cancel, Close.
  std::vector<bool> Commands() const;

  RecordingScanner scanner{desktop};
  frmScanner window;

 private:
  void ChooseSettings(const RunSettings& run);
  std::unique_ptr<ScopedPorts> withScanner_;
};

// One page of a TIFF file: its facts and pixels (RGBA, top first). TiffPageCount counts
// the pages.
TiffFacts PageFacts(const std::string& path, int page);
std::vector<uint32_t> PagePixels(const std::string& path, int page);
std::string PageStrip(const std::string& path, int page);

// Job states as Commands() gives them.
extern const std::vector<bool> kReady;
extern const std::vector<bool> kScanning;
extern const std::vector<bool> kOpen;

}  // namespace folvex::test
