/*
 * Uses libjpeg-turbo's TurboJPEG transform API to read a stream's MCU size and to crop a stream
 * losslessly. Each call makes its own transform handle, owned by a unique_ptr that destroys it on
 * every path, including the exceptions Fail throws with the library's error text.
 */
#include "ocr_program/JpegCrop.h"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>

namespace folvex::ocr_program {

namespace {

struct TransformerDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Transformer = std::unique_ptr<void, TransformerDeleter>;

Transformer NewTransformer() {
  Transformer handle(tjInitTransform());
  if (!handle) throw std::runtime_error("the JPEG transform cannot be started");
  return handle;
}

// Takes the handle so that the error text is the one for that handle's last failure.
[[noreturn]] void Fail(void* handle, const std::string& what) {
  throw std::runtime_error(what + ": " + tjGetErrorStr2(handle));
}

const unsigned char* Bytes(const std::string& data) { return reinterpret_cast<const unsigned char*>(data.data()); }

}  // namespace

PixelBox JpegBlockSize(const std::string& jpeg) {
  const Transformer handle = NewTransformer();
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (tjDecompressHeader3(handle.get(), Bytes(jpeg), jpeg.size(), &width, &height, &subsampling, &colours) != 0)
    Fail(handle.get(), "the page's JPEG data cannot be read");
  // The check on subsampling keeps the index inside the MCU size tables; for example, 4:2:0 gives
  // a 16 by 16 block.
  if (subsampling < 0 || subsampling >= TJ_NUMSAMP)
    throw std::runtime_error("the page's JPEG data has an unknown block size");
  return {0, 0, tjMCUWidth[subsampling], tjMCUHeight[subsampling]};
}

std::string CropJpegLosslessly(const std::string& jpeg, const PixelBox& box) {
  const Transformer handle = NewTransformer();
  tjtransform transform{};
  transform.r = {box.left, box.top, box.width, box.height};
  transform.op = TJXOP_NONE;
  transform.options = TJXOPT_CROP;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // One transform with flags 0: the library allocates out, which is freed with tjFree on failure
  // and, after copying, on success.
  if (tjTransform(handle.get(), Bytes(jpeg), jpeg.size(), 1, &out, &size, &transform, 0) != 0) {
    tjFree(out);
    Fail(handle.get(), "the page's JPEG data cannot be cut");
  }
  std::string cropped(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  return cropped;
}

}  // namespace folvex::ocr_program
