// A JPEG file as a PDF image: the file's bytes are the image stream.
#include <fstream>

#include "pdf/PageImages.h"
#include "pdf/PdfError.h"
#include "pages/JpegDecoder.h"

namespace folvex::pdf {

PdfImage ReadJpegFileImage(const std::string& path) {
  // Opening at the end makes tellg the file's size, so the buffer is sized once. A failed open
  // leaves the buffer empty and the check below throws.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  PdfImage image;
  if (in) image.data.resize(static_cast<size_t>(in.tellg()));
  if (!in || !in.seekg(0) || !in.read(image.data.data(), static_cast<std::streamsize>(image.data.size())))
    throw PdfError("cannot read " + path);
  pages::JpegFacts facts;
  std::string error;
  if (!pages::ReadJpegFacts(image.data, facts, error)) throw PdfError("damaged page in " + path + ": " + error);
  // A file cut off before its end marker is refused, even when its header reads well.
  if (!pages::JpegStreamEnds(image.data))
    throw PdfError("damaged page in " + path + ": JPEG stream cut short (no end marker)");
  if (facts.components != 1 && facts.components != 3)
    throw PdfError("unsupported page in " + path + ": JPEG with " + std::to_string(facts.components) + " components");
  image.width = facts.width;
  image.height = facts.height;
  // The resolution is taken only when the file records one; otherwise the image keeps PdfImage's
  // own.
  if (facts.dpi.XDpi() > 0) {
    image.xDpi = facts.dpi.XDpi();
    image.yDpi = facts.dpi.YDpi();
  }
  // With DCTDecode the file's bytes are the stream as they are. One component is gray and three
  // are RGB, at 8 bits each.
  image.keys = ImageKeys(image.width, image.height, facts.components == 1 ? "/DeviceGray" : "/DeviceRGB", 8) +
               "/Filter/DCTDecode";
  return image;
}

}  // namespace folvex::pdf
