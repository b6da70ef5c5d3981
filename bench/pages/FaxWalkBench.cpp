// The walk of a page's Group 4 codes (the check folvex-pdf makes of every black-and-white
// page), alone: on an A4 page of dense small print (334 KB of codes) and on the virtual
// scanner's plain test page, both at 300 dpi and coded by libtiff as the PDF benchmark's
// inputs are. Time is processor time, so that other work on a shared machine moves it
// less than the wall clock does.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <string>

#include "bench/BenchTiffPage.h"
#include "bench/DensePrintPage.h"
#include "pages/FaxWalk.h"
#include "pages/TiffHandle.h"
#include "pages/TiffLayout.h"
#include "ports/ScannerLibrary.h"
#include "scanner/library/virtual/TestPageRenderer.h"

namespace folvex {
namespace {

struct CodedPage {
  std::string codes;
  uint32_t width = 0, height = 0;
};

CodedPage Coded(const pages::PageImage& image) {
  pages::TiffHandle out = pages::TiffHandle::WriteBytes();
  if (!bench::WriteBenchPage(out.get(), image)) return {};
  const std::string file = out.Close();  // read in place: it must outlive the reading
  pages::TiffHandle in = pages::TiffHandle::ReadBytes(file, "page.tif");
  const pages::TiffLayout layout = pages::ReadTiffLayout(in);
  return {pages::ReadWholeStrip(in, layout), layout.width, layout.height};
}

void Walk(benchmark::State& state, const CodedPage& page) {
  const std::string path = "page.tif";
  for (auto _ : state)
    pages::WalkFaxStrip(page.codes, page.width, page.height, pages::FaxBitOrder::kHighBitFirst, path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.codes.size()));
}

void BM_WalkDensePrint(benchmark::State& state) {
  static const CodedPage page = Coded(bench::DensePrintPage(300, 1));
  Walk(state, page);
}
BENCHMARK(BM_WalkDensePrint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_WalkPlainPage(benchmark::State& state) {
  static const CodedPage page = Coded(scanner::library::RenderTestPageImage(
      {210, 297, 300, TWPT_BW, 1, {"Folvex Scan benchmark", "Invoice 2024-1001"}}));
  Walk(state, page);
}
BENCHMARK(BM_WalkPlainPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace folvex

BENCHMARK_MAIN();
