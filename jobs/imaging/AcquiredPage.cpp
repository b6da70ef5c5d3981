/*
 * Reads an acquisition file whole into memory and picks its reader by the first two bytes, not the
 * extension. It also gives the base reduced-size calls, which simply decode at full size.
 */
#include "jobs/imaging/AcquiredPage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "jobs/imaging/ImagingFailures.h"

namespace folvex {

// Formats that cannot shrink cheaply while decoding ignore the asked size, so DecodeReduced's rows
// match this full-size shape.
pages::PageShape AcquiredPage::ReducedRows(int, int) const { return Rows(); }

void AcquiredPage::DecodeReduced(int, int, const pages::RowSink& sink) const { Decode(sink); }

namespace {

// A missing file becomes kImagingPageDropped; any other open or read failure becomes
// kImagingFileBusy with the system's reason.
std::string ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) ThrowNoPage(path);
    ThrowFileBusy("The scanned page cannot be opened:", path, errno);
  }
  std::string bytes;
  struct stat info {};
  // The size from fstat only reserves space: the loop reads until end of file, so the result does
  // not depend on it.
  if (fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);  // only read; the read error is the one reported
      ThrowFileBusy("The scanned page cannot be read:", path, err);
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);  // only read: a close error loses nothing
  return bytes;
}

}  // namespace

std::unique_ptr<AcquiredPage> ReadAcquiredPage(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  // An empty file holds no page, just like a missing one.
  if (bytes.empty()) ThrowNoPage(path);
  // The content decides, not the extension.
  const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
  // "II" and "MM" are TIFF's byte-order marks, "BM" opens a BMP, and 0xFF 0xD8 is JPEG's
  // start-of-image marker.
  if ((byte(0) == 'I' && byte(1) == 'I') || (byte(0) == 'M' && byte(1) == 'M'))
    return ReadTiffPage(std::move(bytes), path);
  if (byte(0) == 'B' && byte(1) == 'M') return ReadBmpPage(std::move(bytes), path);
  if (byte(0) == 0xFF && byte(1) == 0xD8) return ReadJpegPage(std::move(bytes), path);
  ThrowUnreadable(path, "it is neither a TIFF, a BMP nor a JPEG file");
}

}  // namespace folvex
