/*
 * Wraps a libtiff handle opened for reading, with handlers owned by the handle that keep only the
 * first error and the first warning until they are taken. Methods that move between directories
 * first clear the kept error so that a failure reports its own cause, then throw PdfError through
 * Fail. The file also holds the TIFF signature test and the page count used by the page-file
 * operations.
 */
#include "jobs/pdf/TiffFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "jobs/pdf/PdfError.h"

namespace folvex {

void ThrowSystemError(const std::string& what, const std::string& path, int err) {
  throw PdfError(what + " " + path + ": " + std::strerror(err));
}

TiffFile::TiffFile(const std::string& path) : path_(path) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The handlers receive this object, which is why copying is deleted: the pointer must stay valid
  // while the handle is open.
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, this);
  // "m": read, not memory-mapped, so that memory does not grow with the pages read.
  tif_ = TIFFOpenExt(path.c_str(), "rm", options);
  TIFFOpenOptionsFree(options);
  // The reason given is the first error a handler kept during the open, if there was one.
  if (!tif_) Fail("cannot read " + path + " as a TIFF file", "not a TIFF file");
}

TiffFile::~TiffFile() {
  if (tif_) TIFFClose(tif_);
}

namespace {

void Keep(std::string& first, const char* module, const char* fmt, va_list ap) {
  // Later messages are dropped, so the first cause is the one reported.
  if (!first.empty()) return;
  char text[512];
  // Messages longer than 511 characters are cut short.
  std::vsnprintf(text, sizeof text, fmt, ap);
  first = text;
  // The module name is prefixed unless the text already contains it.
  if (module && *module && first.find(module) == std::string::npos) first = std::string(module) + ": " + first;
}

}  // namespace

// Both return "handled": libtiff's global handlers (stderr) stay silent.
int TiffFile::OnError(TIFF*, void* self, const char* module, const char* fmt, va_list ap) {
  Keep(static_cast<TiffFile*>(self)->error_, module, fmt, ap);
  return 1;
}

int TiffFile::OnWarning(TIFF*, void* self, const char* module, const char* fmt, va_list ap) {
  Keep(static_cast<TiffFile*>(self)->warning_, module, fmt, ap);
  return 1;
}

std::string TiffFile::TakeError() {
  std::string error;
  error.swap(error_);
  return error;
}

std::string TiffFile::TakeWarning() {
  std::string warning;
  warning.swap(warning_);
  return warning;
}

void TiffFile::Fail(const std::string& message, const std::string& fallback) {
  const std::string reason = TakeError();
  throw PdfError(message + ": " + (reason.empty() ? fallback : reason));
}

void TiffFile::GoTo(uint64_t directoryOffset) {
  // A stale error is cleared so Fail reports only this step's cause.
  TakeError();
  if (!TIFFSetSubDirectory(tif_, directoryOffset)) Fail("cannot read a page of " + path_, "damaged page directory");
}

bool TiffFile::Next() {
  TakeError();
  // At the end of the chain no read is attempted, so the end is not treated as an error.
  if (TIFFLastDirectory(tif_)) return false;
  if (!TIFFReadDirectory(tif_)) Fail("cannot read a page of " + path_, "damaged page directory");
  return true;
}

bool LooksLikeTiff(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  if (!in.read(head, sizeof head)) return false;
  // II means little-endian and MM big-endian; 42 is classic TIFF and 43 BigTIFF. For example,
  // "II*\0" matches.
  const bool little = head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
  const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
  return little || big;
}

int CountTiffPages(const std::string& path, bool strict) {
  TiffFile file(path);
  file.TakeError();
  // Counting walks the directory chain, and errors from a broken link are kept by the handler and
  // read just after.
  const tdir_t count = TIFFNumberOfDirectories(file.get());
  const std::string error = file.TakeError();
  // Unless strict, a broken chain still gives the pages before the break, as long as there is at
  // least one.
  if (count == 0 || (strict && !error.empty()))
    throw PdfError("cannot count the pages of " + path + ": " + (error.empty() ? "no page directory" : error));
  return static_cast<int>(count);
}

}  // namespace folvex
