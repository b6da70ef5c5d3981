#pragma once
// Adds pages at the end of a TIFF file. The page's strip and directory are written
// after everything already in the file, and only then is the four-byte link of the
// last directory pointed at the new one: the pages already there are never rewritten,
// and a failure (or a crash) before the link leaves the file as it was. A failed
// append is undone (the file is cut back to its old length).
//
// Finding the last directory means walking the chain of directories; the appender
// remembers where the chain ended after its own last append, so that adding page n
// costs the same for every n while nobody else changes the file.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "jobs/imaging/TiffPage.h"

namespace folvex {

class TiffAppender {
 public:
  // Throws the imaging back end's errors (ImagingFailures.h).
  void Append(const std::string& path, const TiffPage& page);

 private:
  struct Tail {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t length = 0;
    off_t link = 0;  // where the offset of the next directory goes
    bool bigEndian = false;
  };
  std::optional<Tail> tail_;
};

}  // namespace folvex
