// What one page costs the station: load the acquisition file, make the preview and
// append the page to the job's image.tif, as page processing does, against decoding
// the same page once with libtiff; and whether page n costs the same from 1 to 500.
//
// The pages are the virtual scanner's test pages (a grid, a frame, forty lines of
// text, large figures, colour patches) on US Letter, written as the scanner library
// writes acquisition files: 300 dpi black and white in Group 4, 200 dpi colour in JPEG.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/imaging/PageImaging.h"
#include "scanner/library/PageFile.h"
#include "scanner/library/virtual/TestPageRenderer.h"

namespace folvex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The preview area of the wide window, in pixels.
constexpr int kPreviewWidth = 364;
constexpr int kPreviewHeight = 443;

// Where the benchmark's files go for the run.
struct BenchFolder {
  fs::path path;
  BenchFolder() {
    char pattern[] = "/tmp/folvex-bench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
} benchFolder;

const fs::path& Folder() { return benchFolder.path; }

// The acquisition file of a test page: 0 black and white at 300 dpi, 1 colour at 200.
const std::string& Acquisition(int kind) {
  static std::string files[2];
  std::string& path = files[kind];
  if (path.empty()) {
    scanner::library::TestPageRequest request;
    request.widthMm = 215.9;
    request.heightMm = 279.4;
    request.dpi = kind == 0 ? 300 : 200;
    request.pixelType = kind == 0 ? TWPT_BW : TWPT_RGB;
    for (int line = 1; line <= 40; ++line)
      request.lines.push_back("Line " + std::to_string(line) + " of the quarterly report: figures, names, dates.");
    scanner::library::PageFileOptions options;
    options.tiff.Set(TWPT_RGB, kTiffJpeg);
    path = (Folder() / (kind == 0 ? "Temp-bw.TIF" : "Temp-colour.TIF")).string();
    scanner::library::WritePageFile(path, scanner::library::RenderTestPageImage(request), options);
  }
  return path;
}

const char* KindName(int kind) { return kind == 0 ? "bw300" : "colour200"; }

// Decodes the page once with libtiff, row by row, as a reader of the file would.
void DecodeWithLibtiff(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  uint32_t height = 0;
  uint16_t compression = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  for (uint32_t y = 0; y < height; ++y) TIFFReadScanline(tif, row.data(), y, 0);
  benchmark::DoNotOptimize(row.data());
  TIFFClose(tif);
}

// The median time of decoding the page once, in seconds.
double DecodeSeconds(const std::string& path) {
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const auto start = Clock::now();
    DecodeWithLibtiff(path);
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

void ProcessPage(PageImaging& imaging, const std::string& acquisition, const std::string& pageFile) {
  imaging.Load(acquisition);
  benchmark::DoNotOptimize(imaging.Preview(kPreviewWidth, kPreviewHeight));
  if (imaging.BitsPerPixel() == 1)
    imaging.Save(pageFile, kFormatTiffG4, 1);
  else
    imaging.Save(pageFile, kFormatTiffMultiPage, 8);
}

void BM_DecodeOnceWithLibtiff(benchmark::State& state) {
  const std::string& path = Acquisition(static_cast<int>(state.range(0)));
  for (auto _ : state) DecodeWithLibtiff(path);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

// One page: load, preview, append. "x_decode" is its time over one libtiff decode of
// the same page, measured in the same run.
void BM_ProcessOnePage(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string& acquisition = Acquisition(kind);
  const double decode = DecodeSeconds(acquisition);
  const std::string pageFile = (Folder() / "image.tif").string();
  fs::remove(pageFile);
  PageImaging imaging;
  double total = 0;
  int pagesInFile = 0;
  for (auto _ : state) {
    if (++pagesInFile > 100) {  // keeps the file (and the disk it takes) small
      fs::remove(pageFile);
      pagesInFile = 1;
    }
    const auto start = Clock::now();
    ProcessPage(imaging, acquisition, pageFile);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["x_decode"] = total / state.iterations() / decode;
  state.counters["decode_ms"] = decode * 1000;
  state.SetLabel(KindName(kind));
  fs::remove(pageFile);
}

// Pages 1 to 500 of one job: the mean time of pages 1-10, 246-255 and 491-500, and the
// last over the first ("growth"; 1.0 is flat).
void BM_PageNOfFiveHundred(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string& acquisition = Acquisition(kind);
  const std::string pageFile = (Folder() / "job.tif").string();
  std::vector<double> sums(3, 0);
  for (auto _ : state) {
    fs::remove(pageFile);
    PageImaging imaging;
    std::vector<double> times;
    for (int page = 1; page <= 500; ++page) {
      const auto start = Clock::now();
      ProcessPage(imaging, acquisition, pageFile);
      times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const auto mean = [&](int from) {
      double sum = 0;
      for (int i = from; i < from + 10; ++i) sum += times[i - 1];
      return sum / 10;
    };
    sums[0] += mean(1);
    sums[1] += mean(246);
    sums[2] += mean(491);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["page1_ms"] = sums[0] / n * 1000;
  state.counters["page250_ms"] = sums[1] / n * 1000;
  state.counters["page500_ms"] = sums[2] / n * 1000;
  state.counters["growth"] = sums[2] / sums[0];
  state.SetLabel(KindName(kind));
  fs::remove(pageFile);
}

BENCHMARK(BM_DecodeOnceWithLibtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessOnePage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageNOfFiveHundred)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace folvex

BENCHMARK_MAIN();
