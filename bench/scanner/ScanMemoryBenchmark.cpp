// Peak memory and time of scanning one colour A4 page at 600 dpi into the acquisition
// file, through the scanner library, from the virtual scanner and from SANE's test
// backend. The peak is the growth of the process's resident memory while the page is
// scanned (VmHWM after /proc/self/clear_refs), shown against the page's raw size.
//
// Everything it touches lies in a folder of its own under /tmp: Scanners.ini, SANE's
// configuration and the page files.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/linux/LinuxPlatform.h"
#include "bench/ProcessMemory.h"
#include "ports/Ports.h"
#include "scanner/library/TwainScannerLibrary.h"

namespace folvex {
namespace {

namespace fs = std::filesystem;

// A desktop nobody sits at: no box, no dialog, nothing to process between rows.
class UnattendedDesktop : public Desktop {
 public:
  MsgBoxResult MsgBox(const std::string&, int, const std::string&) override { return vbOK; }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::string BrowseForFolder(const std::string&) override { return ""; }
  std::optional<std::string> ChooseSource(const std::vector<std::string>&, const std::string&) override {
    return std::nullopt;
  }
  bool ShowSourceOptions(SourceOptionsForm&) override { return true; }
  void SetMousePointer(MousePointer) override {}
  void DoEvents() override {}
  void EndProgram() override {}
};

// The benchmark's own home: HOME, XDG_CONFIG_HOME and SANE_CONFIG_DIR point into it.
class Workspace {
 public:
  Workspace() {
    char pattern[] = "/tmp/folvex-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "config/FolvexScan");
    fs::create_directories(root_ / "sane");
    std::ofstream(root_ / "sane/dll.conf") << "test\n";
    // A scan surface large enough for A4.
    std::ofstream(root_ / "sane/test.conf") << "number_of_devices 1\nresolution 50.0\ngeometry_max 300.0\n";
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("SANE_CONFIG_DIR", (root_ / "sane").c_str(), 1);
  }
  ~Workspace() { fs::remove_all(root_); }

  void UseSource(const std::string& name, bool sane) {
    std::ofstream(root_ / "config/FolvexScan/Scanners.ini")
        << "[Scanners]\nSaneDevices=" << (sane ? 1 : 0) << "\nVirtualScanner=" << (sane ? 0 : 1)
        << "\nDefaultSource=" << name << "\n";
  }
  std::string PagePath() const { return (root_ / "Temp.TIF").string(); }

 private:
  fs::path root_;
};

using bench::ResetPeak;
using bench::StatusKilobytes;

void ScanColourA4(benchmark::State& state, const std::string& source, bool sane, int compression) {
  Workspace workspace;
  workspace.UseSource(source, sane);
  LinuxPlatform platform;
  UnattendedDesktop desktop;
  scanner::library::TwainScannerLibrary library{desktop};
  const ScopedPorts ports({&platform, &desktop, nullptr, &library, nullptr});
  if (library.TWAIN_OpenDefaultSource() != 1 || library.TWAIN_SetPixelType(TWPT_RGB) != 1 ||
      library.TWAIN_SetResolution(600) != 1 || library.TWAIN_SetPaperSize(TWSS_A4) != 1 ||
      library.TWAIN_SetTiffCompression(TWPT_RGB, compression) != 1) {
    state.SkipWithError("the source could not be set up for colour A4 at 600 dpi");
    return;
  }
  library.TWAIN_SetHideUI(1);

  long worstGrowth = 0;
  double rawBytes = 0;
  for (auto _ : state) {
    const long before = StatusKilobytes("VmRSS:");
    ResetPeak();
    if (library.TWAIN_AcquireToFilename(0, workspace.PagePath()) != 0) {
      state.SkipWithError("no page");
      return;
    }
    worstGrowth = std::max(worstGrowth, StatusKilobytes("VmHWM:") - before);
    state.PauseTiming();
    TIFF* tif = TIFFOpen(workspace.PagePath().c_str(), "r");
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tif);
    rawBytes = 3.0 * width * height;
    state.counters["file_MB"] = fs::file_size(workspace.PagePath()) / 1e6;
    state.ResumeTiming();
  }
  state.counters["raw_MB"] = rawBytes / 1e6;
  state.counters["peak_MB"] = worstGrowth * 1024 / 1e6;
  state.counters["peak_per_raw"] = rawBytes > 0 ? worstGrowth * 1024 / rawBytes : 0;
}

BENCHMARK_CAPTURE(ScanColourA4, virtual_jpeg, "Folvex Virtual Scanner", false, kTiffJpeg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(ScanColourA4, virtual_deflate, "Folvex Virtual Scanner", false, kTiffDeflate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(ScanColourA4, sane_test_jpeg, "Noname frontend-tester (test:0)", true, kTiffJpeg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace folvex

BENCHMARK_MAIN();
