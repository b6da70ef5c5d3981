#pragma once
// One page as a PDF image: the keys of its image dictionary and its stream data, encoded
// as the dictionary's filter says, with the page's resolution for its size on paper.
#include <memory>
#include <string>

namespace folvex {

struct PdfImage {
  int width = 0;
  int height = 0;
  double xDpi = 72;
  double yDpi = 72;
  // Dictionary keys after /Subtype /Image: /Width, /Height, /ColorSpace, /BitsPerComponent,
  // /Filter and the like, without /Length (the writer adds it).
  std::string keys;
  std::string data;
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

}  // namespace folvex
