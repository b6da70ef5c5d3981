#pragma once
// The page-file operations: pages of multi-page TIFF files (and JPEG files) written into
// PDFs, page counts of TIFF and PDF files. A loaded page is only a
// note of where the page lies in its file; its data is read when it is written.
//
// While the append flag is on, the writes to one PDF go into one open PdfBuilder, put in
// place when the flag goes off, when a write goes to another file, when the count of
// that PDF is asked for, or when this object ends. Without the flag each write replaces
// the file with a one-page PDF.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PageImages.h"
#include "pdf/PdfBuilder.h"
#include "ports/PageFiles.h"

namespace folvex::pdf {

class PageFileOperations : public PageFiles {
 public:
  // failure receives one line for each failed operation (for the log). tiffCheck says
  // whether the Group 4 data of TIFF pages is decoded to check it before it is written.
  explicit PageFileOperations(std::function<void(const std::string&)> failure,
                              DecodeCheck tiffCheck = DecodeCheck::kNow);
  ~PageFileOperations() override;

  void SetPdfTitle(const std::string& title) { title_ = title; }
  void SetFileAppendFlag(int append);
  // Pages in a TIFF, JPEG or PDF file; -1 when the file is none of these or unreadable.
  int GetFilePageCount(const std::string& path);
  // A handle to page index (from 0) of the file; 0 when there is no such page.
  intptr_t LoadPage(const std::string& path, int index);
  // 0 when the page was written to the PDF at path, -1 when not.
  int WriteToFilename(intptr_t page, const std::string& path);
  void Free(intptr_t page);

  // The same operations by the names the station asks for them.
  void TWAIN_SetPdfTitle(const std::string& title) override { SetPdfTitle(title); }
  void TWAIN_SetFileAppendFlag(int append) override { SetFileAppendFlag(append); }
  int DIB_GetFilePageCount(const std::string& path) override { return GetFilePageCount(path); }
  intptr_t DIB_LoadPage(const std::string& path, int index) override { return LoadPage(path, index); }
  int DIB_WriteToFilename(intptr_t dib, const std::string& path) override { return WriteToFilename(dib, path); }
  void DIB_Free(intptr_t dib) override { Free(dib); }

 private:
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
  };
  enum class Kind { kTiff, kJpeg };
  struct LoadedPage {
    std::string path;
    FileStamp stamp;
    Kind kind;
    size_t index = 0;        // TIFF: the page's number, from 0
    uint64_t directory = 0;  // TIFF: the file offset of the page's directory
  };
  struct OpenTiff;

  static bool Stamp(const std::string& path, FileStamp& stamp);
  // The TIFF file open at page index; false when it has no such page.
  OpenTiff& TiffFile(const std::string& path, const FileStamp& stamp);
  bool Reach(OpenTiff& tiff, size_t index);
  void WritePage(const LoadedPage& page, const std::string& path);
  void FinishDocument();
  void Fail(const std::string& reason) { failure_(reason); }

  std::function<void(const std::string&)> failure_;
  DecodeCheck tiffCheck_;
  std::string title_;
  bool append_ = false;
  std::unique_ptr<PdfBuilder> document_;
  std::map<intptr_t, std::unique_ptr<LoadedPage>> pages_;
  // The TIFF file last loaded from, kept open while a document is being built: a job's
  // pages are loaded and written in order, so each page is reached from the one before
  // it and each directory is read once, whatever the number of pages.
  std::unique_ptr<OpenTiff> tiff_;
};

}  // namespace folvex::pdf
