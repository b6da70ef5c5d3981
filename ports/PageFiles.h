#pragma once
// The page files of a job as the station asks for them: a PDF built page by page from
// the pages of a multi-page TIFF (or of a JPEG file), and the page counts of TIFF and PDF
// files. The operations keep the scanner library's names, by which the log and a
// maintainer know them.
#include <cstdint>
#include <string>

namespace folvex {

class PageFiles {
 public:
  virtual ~PageFiles() = default;

  // The title stored in the PDFs written from now on.
  virtual void TWAIN_SetPdfTitle(const std::string& title) = 0;
  // 1: each following write to a PDF adds a page at its end; 0: a write replaces the file.
  virtual void TWAIN_SetFileAppendFlag(int append) = 0;
  // Pages in a TIFF, JPEG or PDF file; negative when the file cannot be read as one.
  virtual int DIB_GetFilePageCount(const std::string& path) = 0;
  // A handle to page index (from 0) of a multi-page file; 0 when there is no such page.
  virtual intptr_t DIB_LoadPage(const std::string& path, int index) = 0;
  // Writes the page to path (its extension names the format); 0 = written, negative = failed.
  virtual int DIB_WriteToFilename(intptr_t dib, const std::string& path) = 0;
  virtual void DIB_Free(intptr_t dib) = 0;
};

}  // namespace folvex
