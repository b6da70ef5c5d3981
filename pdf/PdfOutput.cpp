/*
 * Collects bytes in a 64 KiB buffer and writes them to the descriptor when it fills, counting the
 * bytes written so that Position gives the file offset of the next byte.
 */
#include "pdf/PdfOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pdf/PdfError.h"

namespace folvex::pdf {

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

PdfOutput::PdfOutput(int fd, uint64_t position, std::string path)
    : fd_(fd), written_(position), path_(std::move(path)) {
  buffer_.reserve(kBufferSize);
}

void PdfOutput::Put(std::string_view bytes) {
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return;
  }
  // When a chunk would overflow the buffer, the buffer is flushed first. A chunk of at least the
  // buffer's size then goes straight to the file, so the buffer never holds more than kBufferSize.
  Flush();
  if (bytes.size() >= kBufferSize)
    WriteOut(bytes);
  else
    buffer_.append(bytes);
}

void PdfOutput::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void PdfOutput::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // A write interrupted by a signal is retried, and a write of zero bytes is reported as ENOSPC.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowSystemError("cannot write", path_, n < 0 ? errno : ENOSPC);
    written_ += static_cast<uint64_t>(n);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string PdfNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  // For example, -0.0004 prints as "-0.000", trims to "-0" and is returned as "0".
  return number == "-0" ? "0" : number;
}

}  // namespace folvex::pdf
