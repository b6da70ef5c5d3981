#pragma once
// libtiff over bytes in memory: reading a page file already read into memory, or
// writing a page into a growing buffer. libtiff's errors are caught for the handle
// (LastError) and its warnings dropped; nothing goes to stderr.
#include <tiffio.h>

#include <memory>
#include <string>

namespace folvex {

class MemoryTiff {
 public:
  // Reads bytes, which must outlive this object. Null Handle() when libtiff refuses them.
  static MemoryTiff Reading(const std::string& bytes);
  static MemoryTiff Writing();

  MemoryTiff(MemoryTiff&&) noexcept;
  MemoryTiff& operator=(MemoryTiff&&) noexcept;
  ~MemoryTiff();

  TIFF* Handle() const { return tif_; }
  // libtiff's last error message; empty when there was none.
  const std::string& LastError() const;
  // Closes the handle (a writer flushes its directory); the bytes written.
  std::string Finish();

  struct Buffer;  // what libtiff's callbacks work on

 private:
  MemoryTiff(std::unique_ptr<Buffer> buffer, const char* mode);
  std::unique_ptr<Buffer> buffer_;
  TIFF* tif_ = nullptr;
};

}  // namespace folvex
