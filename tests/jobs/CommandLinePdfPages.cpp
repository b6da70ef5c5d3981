/*
 * Does the test double's page-file work with command-line tools: loading a page only records its
 * file and index under a new handle, and writing turns that page into a one-page PDF (tiffcp, then
 * tiff2pdf with the set title), merged onto an existing target with qpdf when appending.
 */
#include "tests/jobs/CommandLinePdfPages.h"

#include <filesystem>

#include "tests/jobs/JobTestSupport.h"

namespace folvex::test {

namespace fs = std::filesystem;

int CommandLinePdfPages::DIB_GetFilePageCount(const std::string& path) {
  // Gives -1 for a missing path; otherwise the ".pdf" ending picks PDF or TIFF counting.
  if (!fs::is_regular_file(path)) return -1;
  return path.ends_with(".pdf") ? PdfPageCount(path) : TiffPageCount(path);
}

intptr_t CommandLinePdfPages::DIB_LoadPage(const std::string& path, int index) {
  // 0 means failure, which is why handles start at 1.
  if (index < 0 || index >= TiffPageCount(path)) return 0;
  pages_[nextHandle_] = {path, index};
  return nextHandle_++;
}

int CommandLinePdfPages::DIB_WriteToFilename(intptr_t dib, const std::string& path) {
  const auto page = pages_.find(dib);
  if (page == pages_.end()) return -1;
  fs::create_directories(workFolder_);
  const std::string tif = workFolder_ + "/page.tif";
  const std::string onePage = workFolder_ + "/page.pdf";
  const std::string merged = workFolder_ + "/merged.pdf";
  // The "file,index" form makes tiffcp copy just that page into the scratch TIFF.
  if (RunProgram({"tiffcp", page->second.first + "," + std::to_string(page->second.second), tif}) != 0) return -1;
  if (RunProgram({"tiff2pdf", "-t", title_, "-o", onePage, tif}) != 0) return -1;
  std::error_code ec;
  if (append_ && fs::exists(path)) {
    // The first file's document information (the title) stays.
    if (RunProgram({"qpdf", path, "--pages", path, onePage, "--", merged}) != 0) return -1;
    fs::rename(merged, path, ec);
  } else {
    fs::rename(onePage, path, ec);
  }
  return ec ? -1 : 0;
}

}  // namespace folvex::test
