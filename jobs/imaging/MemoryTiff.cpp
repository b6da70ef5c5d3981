/*
 * Runs libtiff over a Buffer through client callbacks. The Buffer either points at caller-owned
 * bytes for reading or owns a growing string for writing. The TIFF handle and its Buffer move
 * together, and the handle is closed before the output is taken, so a writer's directory is in the
 * bytes returned.
 */
#include "jobs/imaging/MemoryTiff.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace folvex {

struct MemoryTiff::Buffer {
  // A non-null input marks a reader; writes are then refused.
  const std::string* input = nullptr;  // reading
  std::string output;                  // writing
  uint64_t position = 0;
  std::string lastError;

  size_t Size() const { return input ? input->size() : output.size(); }
};

namespace {

using Buffer = MemoryTiff::Buffer;

Buffer& Of(thandle_t handle) { return *static_cast<Buffer*>(handle); }

tmsize_t Read(thandle_t handle, void* into, tmsize_t size) {
  Buffer& b = Of(handle);
  const std::string& data = b.input ? *b.input : b.output;
  if (b.position >= data.size()) return 0;
  // Clipped to what is left: at position 90 in 100 bytes, a 64-byte read copies 10.
  const size_t n = std::min<uint64_t>(static_cast<uint64_t>(size), data.size() - b.position);
  std::memcpy(into, data.data() + b.position, n);
  b.position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t handle, void* from, tmsize_t size) {
  Buffer& b = Of(handle);
  if (b.input) return -1;
  // Writing past the end grows the string with zero bytes, so a gap left by a seek beyond the end
  // reads as zeros.
  if (b.output.size() < b.position + size) b.output.resize(b.position + size);
  std::memcpy(b.output.data() + b.position, from, static_cast<size_t>(size));
  b.position += size;
  return size;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  Buffer& b = Of(handle);
  switch (whence) {
    case SEEK_SET: b.position = offset; break;
    case SEEK_CUR: b.position += offset; break;
    case SEEK_END: b.position = b.Size() + offset; break;
    default: return static_cast<toff_t>(-1);
  }
  return b.position;
}

int Close(thandle_t) { return 0; }

toff_t Size(thandle_t handle) { return Of(handle).Size(); }

int Map(thandle_t handle, void** base, toff_t* size) {
  Buffer& b = Of(handle);
  // Only a reader maps its bytes; returning 0 in write mode makes libtiff fall back to Read.
  if (!b.input) return 0;
  *base = const_cast<char*>(b.input->data());
  *size = b.input->size();
  return 1;
}

void Unmap(thandle_t, void*, toff_t) {}

// Keeps only the latest error text, in the Buffer passed as the handler's data.
int OnError(TIFF*, void* handle, const char* module, const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  Of(handle).lastError = std::string(module ? module : "libtiff") + ": " + text;
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

// The Buffer lives on the heap, so moving a MemoryTiff keeps the address that libtiff's callbacks
// and error handler hold.
MemoryTiff::MemoryTiff(std::unique_ptr<Buffer> buffer, const char* mode) : buffer_(std::move(buffer)) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, buffer_.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
  tif_ = TIFFClientOpenExt("page", mode, buffer_.get(), Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
}

MemoryTiff MemoryTiff::Reading(const std::string& bytes) {
  auto buffer = std::make_unique<Buffer>();
  buffer->input = &bytes;
  // "r" maps: libtiff then reads the strips straight from the bytes.
  return MemoryTiff(std::move(buffer), "r");
}

MemoryTiff MemoryTiff::Writing() { return MemoryTiff(std::make_unique<Buffer>(), "w"); }

MemoryTiff::MemoryTiff(MemoryTiff&& other) noexcept : buffer_(std::move(other.buffer_)), tif_(other.tif_) {
  other.tif_ = nullptr;
}

MemoryTiff& MemoryTiff::operator=(MemoryTiff&& other) noexcept {
  if (this != &other) {
    // The old handle is closed before another is taken over, so it is not left open.
    if (tif_) TIFFClose(tif_);
    buffer_ = std::move(other.buffer_);
    tif_ = other.tif_;
    other.tif_ = nullptr;
  }
  return *this;
}

MemoryTiff::~MemoryTiff() {
  if (tif_) TIFFClose(tif_);
}

const std::string& MemoryTiff::LastError() const { return buffer_->lastError; }

// Closing first lets a writer flush its directory into output; afterwards Handle() is null and the
// destructor closes nothing.
std::string MemoryTiff::Finish() {
  if (tif_) TIFFClose(tif_);
  tif_ = nullptr;
  return std::move(buffer_->output);
}

}  // namespace folvex
