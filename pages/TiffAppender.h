#pragma once
// Adds pages at the end of a TIFF file. The page's strip and directory are written
// after everything already in the file, and only then is the four-byte link of the
// last directory pointed at the new one: the pages already there are never rewritten,
// and a failure (or a crash) before the link leaves the file as it was. A failed
// append is undone (the file is cut back to its old length). The first page makes the
// file whole under a name of its own beside it (path + ".new") and renames it into
// place: a page file is whole or absent, never empty or cut short.
//
// Finding the last directory means walking the chain of directories; the appender
// remembers where the chain ended after its own last append, so that adding page n
// costs the same for every n while nobody else changes the file.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pages/TiffPage.h"

namespace folvex::pages {

class TiffAppender {
 public:
  // Throws PageError: kFile when the file cannot be opened, read or written, kContent
  // when it is not a TIFF file that can take another page.
  void Append(const std::string& path, const TiffPage& page);

 private:
  void StartFile(const std::string& path, const TiffPage& page);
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

}  // namespace folvex::pages
