#pragma once
// TEST DOUBLE. The scanner library with its page-file operations done by command-line
// tools (tiffcp, tiff2pdf, qpdf), so that the close can be tested on real files before
// the station's own PDF writer exists. Everything else is the real library.
#include <map>
#include <string>
#include <utility>

#include "scanner/library/TwainScannerLibrary.h"

namespace folvex::test {

class CommandLinePdfPages : public TwainScannerLibrary {
 public:
  explicit CommandLinePdfPages(std::string workFolder) : workFolder_(std::move(workFolder)) {}

  void TWAIN_SetPdfTitle(const std::string& title) override { title_ = title; }
  void TWAIN_SetFileAppendFlag(int append) override { append_ = append != 0; }
  int DIB_GetFilePageCount(const std::string& path) override;
  intptr_t DIB_LoadPage(const std::string& path, int index) override;
  int DIB_WriteToFilename(intptr_t dib, const std::string& path) override;
  void DIB_Free(intptr_t dib) override { pages_.erase(dib); }

 private:
  std::string workFolder_;  // scratch files of the tools
  std::string title_;
  bool append_ = false;
  std::map<intptr_t, std::pair<std::string, int>> pages_;  // handle: file and page index
  intptr_t nextHandle_ = 1;
};

}  // namespace folvex::test
