#pragma once
// The encoders behind PageFileWriter, one for each format. Each writes a page into an
// open file as its rows arrive and throws PageWriteFailure when the file cannot be
// written.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "scanner/library/PageImage.h"

namespace folvex {

// Why a page file could not be written: the library's or the system's reason.
class PageWriteFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PageEncoder {
 public:
  virtual ~PageEncoder() = default;
  // The next row, top row first, packed as in PageImage.
  virtual void Row(const uint8_t* row) = 0;
  // Completes the page and closes the file.
  virtual void Finish() = 0;
};

// Each takes the file descriptor over: it is closed by Finish or by the encoder's end.
std::unique_ptr<PageEncoder> OpenTiffEncoder(int fd, const std::string& name, const PageShape& shape, int compression);
std::unique_ptr<PageEncoder> OpenBmpEncoder(int fd, const PageShape& shape);
std::unique_ptr<PageEncoder> OpenJpegEncoder(int fd, const PageShape& shape);

// Closes a file descriptor; the system's reason when the close failed.
void CloseOrFail(int fd);

// A page file written through stdio: it owns the descriptor, then the stream made of
// it, and closes whichever it holds at its end.
class StdioPageFile {
 public:
  explicit StdioPageFile(int fd) : fd_(fd) {}
  ~StdioPageFile();
  StdioPageFile(const StdioPageFile&) = delete;
  StdioPageFile& operator=(const StdioPageFile&) = delete;

  // The stream over the descriptor.
  FILE* Open();
  FILE* Stream() const { return file_; }
  // Closes the stream; the system's reason when the data did not reach the file.
  void Close();

 private:
  int fd_;
  FILE* file_ = nullptr;
};

}  // namespace folvex
