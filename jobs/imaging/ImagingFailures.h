#pragma once
// How the imaging back end's failures become the imaging control's codes, which page
// processing handles each its own way:
//
//   the acquisition file holds no page (it is empty)   -> kImagingPageDropped (20144)
//   a file cannot be opened, read or written: the acquisition file, or the page file
//     (a full disk, a file size limit, no permission, a read-only file system, a
//     folder that vanished, an input/output error)      -> kImagingFileBusy (20010)
//   the acquisition file's content is not a page we can read: an unknown format, a
//     truncated or damaged file, a kind of image we do not handle -> kImagingFileUnreadable (20014)
//   nothing                                             -> kImagingCountReset (20002): that
//     handling would make the end of the run delete a job folder holding saved pages
//   anything else (no memory, a call out of order) is not one of these codes and ends
//     the program as the imaging control's unexpected failures do.
//
// A failed save leaves the page file as it was, so that a retry starts clean.
#include <string>

namespace folvex {

[[noreturn]] void ThrowNoPage(const std::string& path);
// errnoValue describes why the file could not be used.
[[noreturn]] void ThrowFileBusy(const std::string& what, const std::string& path, int errnoValue);
[[noreturn]] void ThrowFileBusy(const std::string& what, const std::string& path, const std::string& reason);
[[noreturn]] void ThrowUnreadable(const std::string& path, const std::string& reason);

}  // namespace folvex
