#pragma once
// The writers behind WritePageFile, one for each format. Each throws a component
// error on failure and leaves no partial file.
#include <string>

#include "scanner/library/PageImage.h"

namespace folvex {

void WriteTiffPage(const std::string& path, const PageImage& page, int compression);
void WriteBmpPage(const std::string& path, const PageImage& page);
void WriteJpegPage(const std::string& path, const PageImage& page);

// The error the writers throw: what failed, the file and the library's reason.
[[noreturn]] void ThrowWriteError(const std::string& path, const std::string& reason);

}  // namespace folvex
