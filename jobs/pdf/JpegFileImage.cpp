// A JPEG file as a PDF image: the file's bytes are the image stream.
#include <fstream>

#include "jobs/pdf/JpegStream.h"
#include "jobs/pdf/PageImages.h"
#include "jobs/pdf/PdfError.h"

namespace folvex {

PdfImage ReadJpegFileImage(const std::string& path) {
  // Opening at the end lets tellg give the file size for the buffer.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  PdfImage image;
  if (in) image.data.resize(static_cast<size_t>(in.tellg()));
  // One test covers a failed open, a failed seek back to the start and a short read.
  if (!in || !in.seekg(0) || !in.read(image.data.data(), static_cast<std::streamsize>(image.data.size())))
    throw PdfError("cannot read " + path);
  const JpegFrame frame = ReadJpegFrame(image.data, "damaged page in " + path);
  if (frame.components != 1 && frame.components != 3)
    throw PdfError("unsupported page in " + path + ": JPEG with " + std::to_string(frame.components) + " components");
  image.width = frame.width;
  image.height = frame.height;
  // Resolution is taken only when both densities are present; otherwise the image keeps its
  // defaults.
  if (frame.xDpi > 0 && frame.yDpi > 0) {
    image.xDpi = frame.xDpi;
    image.yDpi = frame.yDpi;
  }
  // The file's bytes are passed through DCTDecode unchanged: one component is grey, and three are
  // RGB at 8 bits.
  image.keys = ImageKeys(image.width, image.height, frame.components == 1 ? "/DeviceGray" : "/DeviceRGB", 8) +
               "/Filter/DCTDecode";
  return image;
}

}  // namespace folvex
