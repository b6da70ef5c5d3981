/*
 * Builds image dictionary keys and compresses bytes with qpdf's Flate pipeline into a caller's
 * string. Write feeds the deflate stage, which passes its output on to the string stage; the
 * output is complete only after Finish.
 */
#include "pdf/PdfImage.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

namespace folvex::pdf {

std::string ImageKeys(int width, int height, const std::string& colorSpace, int bitsPerComponent) {
  return "/Width " + std::to_string(width) + "/Height " + std::to_string(height) + "/ColorSpace" + colorSpace +
         "/BitsPerComponent " + std::to_string(bitsPerComponent);
}

struct FlateImageData::Pipes {
  explicit Pipes(std::string& out)
      : text("image data", nullptr, out), flate("image data", &text, Pl_Flate::a_deflate) {}
  Pl_String text;
  Pl_Flate flate;
};

FlateImageData::FlateImageData(std::string& out) : pipes_(std::make_unique<Pipes>(out)) {}

FlateImageData::~FlateImageData() = default;

void FlateImageData::Write(const unsigned char* data, size_t size) { pipes_->flate.write(data, size); }

void FlateImageData::Finish() { pipes_->flate.finish(); }

}  // namespace folvex::pdf
