#pragma once
// One page as a PDF image: the keys of its image dictionary and its stream data, encoded
// as the dictionary's filter says, with the page's resolution for its size on paper.
#include <memory>
#include <string>
#include <vector>

namespace folvex::pdf {

// One band of rows of a page stored in several strips, as an image of its own.
struct PdfImageStrip {
  int rows = 0;
  std::string keys;  // as PdfImage::keys
  std::string data;
};

struct PdfImage {
  int width = 0;
  int height = 0;
  double xDpi = 72;
  double yDpi = 72;
  // Dictionary keys after /Subtype /Image: /Width, /Height, /ColorSpace, /BitsPerComponent,
  // /Filter and the like, without /Length (the writer adds it).
  std::string keys;
  std::string data;
  // A page whose strips go in as stored, each an image drawn under the one before it, the
  // first at the top; keys and data are then unused.
  std::vector<PdfImageStrip> strips;
};

// Image keys common to every page: size, colour space and bits per component.
std::string ImageKeys(int width, int height, const std::string& colorSpace, int bitsPerComponent);

// Compresses raw samples with Flate (lossless) into image.data; the caller feeds rows.
class FlateImageData {
 public:
  explicit FlateImageData(std::string& out);
  ~FlateImageData();
  FlateImageData(const FlateImageData&) = delete;
  FlateImageData& operator=(const FlateImageData&) = delete;
  void Write(const unsigned char* data, size_t size);
  void Finish();

 private:
  struct Pipes;
  std::unique_ptr<Pipes> pipes_;
};

}  // namespace folvex::pdf
