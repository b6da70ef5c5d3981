// What a scan job of 100, 1,000 and 3,000 pages costs through the real station window
// (offscreen): scanning the pages from the virtual scanner with Start Scan Job, then
// Close Scan Job building the PDF and delivering it into the picked user's inbox. The
// close must cost the same for every page: at the end the run prints the 3,000-page
// close over thirty times the 100-page close (goal at most 1.3), and how far resident
// memory rose during each close (flat: no growth with the pages), and how many pages the
// close decoded (goal: none).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench/ProcessMemory.h"
#include "jobs/ScanJob.h"
#include "pdf/PageImages.h"
#include "tests/e2e/EndToEndTest.h"

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The end-to-end fixture's home, server and station, outside a test.
class Office : public EndToEndTest {
 public:
  void TestBody() override {}
  using EndToEndTest::Inbox;
  using EndToEndTest::PdfsIn;
  using EndToEndTest::UseSource;

  // The station started and ready; null, with what it said, when it is not.
  StationDriver* Start(std::string& said) {
    station = std::make_unique<StationDriver>(LinuxPlatformOptions{programFolder.string(), "FolvexScan", ""});
    if (station->Start() == StationDriver::Started::Ready && station->WaitForText("lblStatus", "Current Scanner: "))
      return station.get();
    for (const auto& box : station->Boxes()) said += " [" + box.text + "]";
    return nullptr;
  }
};

using bench::ResetPeak;
using bench::StatusKilobytes;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::map<int, double> closeSeconds;

void ScanAndClose(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Office office;
    office.UseSource(kVirtualScanner, "FeederPages=" + std::to_string(pages) + "\n");
    std::string said;
    StationDriver* started = office.Start(said);
    if (!started) {
      state.SkipWithError(("the station did not start" + said).c_str());
      return;
    }
    StationDriver& station = *started;
    station.Choose("cmbScanTo", "ALICE");
    const auto scanStart = Clock::now();
    station.Click("CmdStartJob");
    const double scan = Seconds(Clock::now() - scanStart);
    if (station.Model().scanJob.nScanPageCount != pages) {
      state.SkipWithError(("scanned " + std::to_string(station.Model().scanJob.nScanPageCount) + " pages").c_str());
      return;
    }

    const long before = StatusKilobytes("VmRSS:");
    ResetPeak();
    const long decodedBefore = pdf::PagesDecodedSoFar();
    const auto closeStart = Clock::now();
    station.Click("cmdCloseJob");
    const double close = Seconds(Clock::now() - closeStart);
    const long decoded = pdf::PagesDecodedSoFar() - decodedBefore;
    const long peak = StatusKilobytes("VmHWM:") - before;
    if (office.PdfsIn(office.Inbox("Alice")).size() != 1) {
      state.SkipWithError("no PDF was delivered");
      return;
    }
    state.SetIterationTime(close);
    closeSeconds[pages] = close;
    state.counters["scan_s"] = scan;
    state.counters["scan_ms_per_page"] = 1000 * scan / pages;
    state.counters["close_ms_per_page"] = 1000 * close / pages;
    state.counters["close_peak_MB"] = peak * 1024 / 1e6;
    // The job's pages are the station's own: the close copies their data, decoding none.
    state.counters["close_pages_decoded"] = static_cast<double>(decoded);
    state.counters["pdf_MB"] =
        fs::file_size(office.Inbox("Alice") / office.PdfsIn(office.Inbox("Alice")).front()) / 1e6;
    station.Exit();
  }
}

BENCHMARK(ScanAndClose)->Arg(100)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace folvex::e2e

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& close = folvex::e2e::closeSeconds;
  if (close.count(100) && close.count(3000))
    std::printf("close of 3000 pages / (30 x close of 100 pages) = %.2f (goal: at most 1.3)\n",
                close.at(3000) / (30 * close.at(100)));
  return 0;
}
