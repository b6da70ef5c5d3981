/*
 * Serves qpdf's reads from one cached 64 KiB block, aligned to a multiple of its size and refilled
 * by pread only when the position leaves it. Seek and tell just move or report position_, so
 * neither costs a system call.
 */
#include "pdf/PdfFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pdf/PdfError.h"

namespace folvex::pdf {

namespace {
constexpr qpdf_offset_t kBlockSize = 64 * 1024;
}

PdfFileSource::PdfFileSource(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    // errno is saved first, because close can change it.
    const int err = errno;
    if (fd_ >= 0) ::close(fd_);
    ThrowSystemError("cannot read", path, err);
  }
  size_ = st.st_size;
}

PdfFileSource::~PdfFileSource() { ::close(fd_); }

bool PdfFileSource::Cache() {
  if (position_ >= blockStart_ && position_ < blockStart_ + static_cast<qpdf_offset_t>(block_.size())) return true;
  if (position_ >= size_) return false;
  // Blocks are aligned: position 70000 loads from 65536, and near the end of a file of 100000
  // bytes the block holds only 34464.
  blockStart_ = position_ - position_ % kBlockSize;
  block_.resize(static_cast<size_t>(std::min(kBlockSize, size_ - blockStart_)));
  size_t got = 0;
  while (got < block_.size()) {
    const ssize_t n = ::pread(fd_, block_.data() + got, block_.size() - got, blockStart_ + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      block_.clear();
      // A read that returns nothing before the block is full means the file shrank, which is
      // reported as EIO; the block is cleared so a partly filled one is never served.
      ThrowSystemError("cannot read", path_, n < 0 ? errno : EIO);
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

size_t PdfFileSource::read(char* buffer, size_t length) {
  // last_offset, a member of qpdf's InputSource, is set to where this read began.
  last_offset = position_;
  size_t copied = 0;
  while (copied < length && Cache()) {
    const qpdf_offset_t at = position_ - blockStart_;
    const size_t n = std::min(length - copied, block_.size() - static_cast<size_t>(at));
    std::memcpy(buffer + copied, block_.data() + at, n);
    copied += n;
    position_ += static_cast<qpdf_offset_t>(n);
  }
  return copied;
}

void PdfFileSource::seek(qpdf_offset_t offset, int whence) {
  const qpdf_offset_t base = whence == SEEK_END ? size_ : whence == SEEK_CUR ? position_ : 0;
  // Seeking past the end is allowed, and reads there return 0 bytes.
  if (base + offset < 0) throw PdfError("cannot read " + path_ + ": seek before its start");
  position_ = base + offset;
}

void PdfFileSource::unreadCh(char) {
  // The character is not checked; the position just steps back one.
  if (position_ > 0) --position_;
}

qpdf_offset_t PdfFileSource::findAndSkipNextEOL() {
  // The offset of the next end of line; the position moves past it and any that follow.
  while (Cache()) {
    const char* start = block_.data() + (position_ - blockStart_);
    const char* end = block_.data() + block_.size();
    const char* eol = std::find_if(start, end, [](char c) { return c == '\r' || c == '\n'; });
    position_ += eol - start;
    // If the block holds no end of line, the search goes on in the next block.
    if (eol == end) continue;
    const qpdf_offset_t result = position_;
    while (Cache() && (block_[position_ - blockStart_] == '\r' || block_[position_ - blockStart_] == '\n')) ++position_;
    return result;
  }
  // If the file ends with no end of line, its end is returned.
  return position_;
}

}  // namespace folvex::pdf
