#pragma once
// A libtiff handle over a file or bytes in memory, with libtiff's messages caught for
// the handle: the first error since it was last taken becomes the reason of a failure,
// warnings are kept the same way, and both go to the log when one is given; nothing
// goes to stderr.
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "pages/MessageLog.h"

namespace folvex::pages {

class TiffHandle {
 public:
  // A file read without memory-mapping it (memory does not grow with the pages read).
  // Throws a kContent PageError when it cannot be opened as TIFF.
  static TiffHandle ReadFile(const std::string& path);
  // A new file written over a copy of fd (fd itself stays open: closing it tells whether
  // the data reached the file); name names it in messages. Throws PageError.
  static TiffHandle WriteFd(int fd, const std::string& name, const MessageLog& log = {});
  // Bytes in memory, which must outlive the handle; read straight from them. Throws a
  // kContent PageError naming path when libtiff refuses them.
  static TiffHandle ReadBytes(const std::string& bytes, const std::string& path);
  // A file written into memory (Close gives its bytes).
  static TiffHandle WriteBytes(const MessageLog& log = {});

  TiffHandle(TiffHandle&&) noexcept;
  TiffHandle& operator=(TiffHandle&&) noexcept;
  ~TiffHandle();

  TIFF* get() const { return tif_; }
  const std::string& path() const;

  // The first libtiff error (or warning) since the last take, or empty; forgets it.
  std::string TakeError();
  std::string TakeWarning();
  bool HasError() const;
  bool HasWarning() const;
  // Throws a kContent PageError: the message and libtiff's error (or fallback when none).
  [[noreturn]] void Fail(const std::string& message, const std::string& fallback);

  // Closes the handle (a writer writes what it still holds); a memory writer's bytes.
  std::string Close();

  // Directories (pages): makes the one at that file offset current; moves to the next,
  // false when there is none. Both throw PageError on a damaged directory.
  void GoTo(uint64_t directoryOffset);
  bool Next();
  uint64_t CurrentOffset() const { return TIFFCurrentDirOffset(tif_); }

  struct State;  // what libtiff's callbacks work on

 private:
  explicit TiffHandle(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  TIFF* tif_ = nullptr;
};

// True when the file starts as a TIFF (classic or BigTIFF, either byte order) does.
bool LooksLikeTiff(const std::string& path);

// Pages of the TIFF file; throws PageError when it cannot be read. Strict also refuses a
// file whose chain of pages breaks off, where otherwise the pages before the break count.
int CountTiffPages(const std::string& path, bool strict);

}  // namespace folvex::pages
