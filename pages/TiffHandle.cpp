/*
 * Wraps a libtiff TIFF* together with a heap-owned State. libtiff's error and warning handlers,
 * and the client I/O callbacks of memory handles, reach that State through its address, which
 * stays fixed when a TiffHandle is moved. Handles open a path for reading, a duplicate of a
 * descriptor for writing, or bytes in memory for reading or writing. The handlers keep the first
 * error and warning, Fail turns the kept error into a kContent PageError, and Close hands back the
 * bytes written to memory.
 */
#include "pages/TiffHandle.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "pages/PageError.h"

namespace folvex::pages {

// input points at the caller's bytes, which must outlive the handle; when it is null, reads and
// writes use output. position is the one cursor for both.
struct TiffHandle::State {
  std::string path;
  MessageLog log;
  std::string error;
  std::string warning;
  // Memory: the bytes read, or those written.
  const std::string* input = nullptr;
  std::string output;
  uint64_t position = 0;

  size_t Size() const { return input ? input->size() : output.size(); }
};

namespace {

using State = TiffHandle::State;

State& Of(thandle_t handle) { return *static_cast<State*>(handle); }

// Truncates the text at 1023 characters and prefixes the module unless the text already names it:
// module TIFFWriteDirectory with text x gives "TIFFWriteDirectory: x".
std::string Format(const char* module, const char* fmt, va_list ap) {
  char text[1024];
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::string message = text;
  if (module && *module && message.find(module) == std::string::npos) message = std::string(module) + ": " + message;
  return message;
}

// Both return "handled": libtiff's global handlers (stderr) stay silent.
int OnError(TIFF*, void* state, const char* module, const char* fmt, va_list ap) {
  State& s = *static_cast<State*>(state);
  const std::string message = Format(module, fmt, ap);
  if (s.log) s.log(MessageLevel::kError, "libtiff " + message);
  // Only the first error is kept until it is taken; later ones reach only the log.
  if (s.error.empty()) s.error = message;
  return 1;
}

int OnWarning(TIFF*, void* state, const char* module, const char* fmt, va_list ap) {
  State& s = *static_cast<State*>(state);
  const std::string message = Format(module, fmt, ap);
  if (s.log) s.log(MessageLevel::kWarning, "libtiff " + message);
  if (s.warning.empty()) s.warning = message;
  return 1;
}

tmsize_t MemoryRead(thandle_t handle, void* into, tmsize_t size) {
  State& s = Of(handle);
  const std::string& data = s.input ? *s.input : s.output;
  // Reading at or past the end returns 0 rather than failing.
  if (s.position >= data.size()) return 0;
  const size_t n = std::min<uint64_t>(static_cast<uint64_t>(size), data.size() - s.position);
  std::memcpy(into, data.data() + s.position, n);
  s.position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemoryWrite(thandle_t handle, void* from, tmsize_t size) {
  State& s = Of(handle);
  // Handles over caller bytes are read-only, so a write returns -1.
  if (s.input) return -1;
  // Writing past the end grows output with zero bytes, so a seek beyond the end followed by a
  // write leaves a zero-filled gap.
  if (s.output.size() < s.position + size) s.output.resize(s.position + size);
  std::memcpy(s.output.data() + s.position, from, static_cast<size_t>(size));
  s.position += size;
  return size;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
  State& s = Of(handle);
  switch (whence) {
    case SEEK_SET:
      s.position = offset;
      break;
    case SEEK_CUR:
      s.position += offset;
      break;
    case SEEK_END:
      // Relative to the current size of whichever buffer is in use.
      s.position = s.Size() + offset;
      break;
    default:
      return static_cast<toff_t>(-1);
  }
  return s.position;
}

int MemoryClose(thandle_t) { return 0; }

toff_t MemorySize(thandle_t handle) { return Of(handle).Size(); }

int MemoryMap(thandle_t handle, void** base, toff_t* size) {
  State& s = Of(handle);
  // Mapping is offered only for input bytes; returning 0 makes libtiff read through MemoryRead
  // instead.
  if (!s.input) return 0;
  *base = const_cast<char*>(s.input->data());
  *size = s.input->size();
  return 1;
}

void MemoryUnmap(thandle_t, void*, toff_t) {}

// The caller frees the options once the file is open. The handlers keep the State's address, so
// the State must live as long as the TIFF.
TIFFOpenOptions* Options(State& state) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &state);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &state);
  return options;
}

}  // namespace

TiffHandle::TiffHandle(std::unique_ptr<State> state) : state_(std::move(state)) {}

TiffHandle TiffHandle::ReadFile(const std::string& path) {
  auto state = std::make_unique<State>();
  state->path = path;
  TiffHandle handle(std::move(state));
  TIFFOpenOptions* options = Options(*handle.state_);
  // The m in the mode keeps libtiff from memory-mapping the file.
  handle.tif_ = TIFFOpenExt(path.c_str(), "rm", options);
  TIFFOpenOptionsFree(options);
  if (!handle.tif_) handle.Fail("cannot read " + path + " as a TIFF file", "not a TIFF file");
  return handle;
}

TiffHandle TiffHandle::WriteFd(int fd, const std::string& name, const MessageLog& log) {
  auto state = std::make_unique<State>();
  state->path = name;
  state->log = log;
  TiffHandle handle(std::move(state));
  // libtiff closes the descriptor it is given: it gets a copy.
  const int copy = dup(fd);
  if (copy < 0) ThrowFileError("The file cannot be written:", name, errno);
  TIFFOpenOptions* options = Options(*handle.state_);
  handle.tif_ = TIFFFdOpenExt(copy, name.c_str(), "w", options);
  TIFFOpenOptionsFree(options);
  if (!handle.tif_) {
    close(copy);  // nothing was written yet; libtiff's failure is the one reported
    handle.Fail("libtiff could not start " + name, "no reason given");
  }
  return handle;
}

TiffHandle TiffHandle::ReadBytes(const std::string& bytes, const std::string& path) {
  auto state = std::make_unique<State>();
  state->path = path;
  state->input = &bytes;
  TiffHandle handle(std::move(state));
  TIFFOpenOptions* options = Options(*handle.state_);
  // "r" maps: libtiff then reads the strips straight from the bytes.
  handle.tif_ = TIFFClientOpenExt(path.c_str(), "r", handle.state_.get(), MemoryRead, MemoryWrite, MemorySeek,
                                  MemoryClose, MemorySize, MemoryMap, MemoryUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!handle.tif_) {
    // Throws libtiff's own text without Fail's prefix, and nothing but not a TIFF file when
    // libtiff gave none.
    const std::string reason = handle.TakeError();
    ThrowContentError(reason.empty() ? "not a TIFF file" : reason);
  }
  return handle;
}

TiffHandle TiffHandle::WriteBytes(const MessageLog& log) {
  auto state = std::make_unique<State>();
  state->path = "page";
  state->log = log;
  TiffHandle handle(std::move(state));
  TIFFOpenOptions* options = Options(*handle.state_);
  handle.tif_ = TIFFClientOpenExt("page", "w", handle.state_.get(), MemoryRead, MemoryWrite, MemorySeek, MemoryClose,
                                  MemorySize, MemoryMap, MemoryUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!handle.tif_) handle.Fail("libtiff could not start a page in memory", "no reason given");
  return handle;
}

TiffHandle::TiffHandle(TiffHandle&& other) noexcept : state_(std::move(other.state_)), tif_(other.tif_) {
  other.tif_ = nullptr;
}

TiffHandle& TiffHandle::operator=(TiffHandle&& other) noexcept {
  if (this != &other) {
    // Closes the TIFF this handle held before taking over the other one.
    if (tif_) TIFFClose(tif_);
    state_ = std::move(other.state_);
    tif_ = other.tif_;
    other.tif_ = nullptr;
  }
  return *this;
}

TiffHandle::~TiffHandle() {
  if (tif_) TIFFClose(tif_);
}

const std::string& TiffHandle::path() const { return state_->path; }

std::string TiffHandle::TakeError() {
  std::string error;
  error.swap(state_->error);
  return error;
}

std::string TiffHandle::TakeWarning() {
  std::string warning;
  warning.swap(state_->warning);
  return warning;
}

bool TiffHandle::HasError() const { return !state_->error.empty(); }

bool TiffHandle::HasWarning() const { return !state_->warning.empty(); }

// The message reads message: reason, where the reason is the kept libtiff error or else fallback;
// the kept error is cleared on the way.
void TiffHandle::Fail(const std::string& message, const std::string& fallback) {
  const std::string reason = TakeError();
  ThrowContentError(message + ": " + (reason.empty() ? fallback : reason));
}

// TIFFClose flushes pending writes through the callbacks, so output is taken only afterwards. It
// holds bytes only for WriteBytes handles.
std::string TiffHandle::Close() {
  if (tif_) TIFFClose(tif_);
  tif_ = nullptr;
  return std::move(state_->output);
}

void TiffHandle::GoTo(uint64_t directoryOffset) {
  // Drops any earlier error, so a failure reports only this directory's.
  TakeError();
  if (!TIFFSetSubDirectory(tif_, directoryOffset)) Fail("cannot read a page of " + path(), "damaged page directory");
}

bool TiffHandle::Next() {
  TakeError();
  // At the last directory it returns false without reading anything.
  if (TIFFLastDirectory(tif_)) return false;
  if (!TIFFReadDirectory(tif_)) Fail("cannot read a page of " + path(), "damaged page directory");
  return true;
}

bool LooksLikeTiff(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  if (!in.read(head, sizeof head)) return false;
  // Accepts classic TIFF (42) and BigTIFF (43) in either byte order: I I 42 0, or M M 0 42.
  const bool little = head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
  const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
  return little || big;
}

int CountTiffPages(const std::string& path, bool strict) {
  TiffHandle file = TiffHandle::ReadFile(path);
  // Clears errors from opening, so strict judges only the counting. A count of 0 always fails;
  // strict also fails on any error libtiff reported while walking the chain.
  file.TakeError();
  const tdir_t count = TIFFNumberOfDirectories(file.get());
  const std::string error = file.TakeError();
  if (count == 0 || (strict && !error.empty()))
    ThrowContentError("cannot count the pages of " + path + ": " + (error.empty() ? "no page directory" : error));
  return static_cast<int>(count);
}

}  // namespace folvex::pages
