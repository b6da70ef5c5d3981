#pragma once
// Buffered writing to an open file, knowing the offset of every byte written: what a PDF
// cross-reference table needs. A failed write throws PdfError naming the file.
#include <cstdint>
#include <string>
#include <string_view>

namespace folvex::pdf {

class PdfOutput {
 public:
  // fd is positioned at its end, position bytes into the file; path names it in errors.
  PdfOutput(int fd, uint64_t position, std::string path);

  void Put(std::string_view bytes);
  uint64_t Position() const { return written_ + buffer_.size(); }
  void Flush();

 private:
  void WriteOut(std::string_view bytes);

  int fd_;
  uint64_t written_;
  std::string path_;
  std::string buffer_;
};

// A PDF number: at most three decimals, no exponent, no trailing zeros.
std::string PdfNumber(double value);

}  // namespace folvex::pdf
