// The JPEG (JFIF) reader. A baseline stream in grey, or in YCbCr with the usual
// subsampling, becomes a TIFF JPEG page holding the stream as it is.
#include "jobs/imaging/AcquiredPage.h"
#include "jobs/imaging/ImagingFailures.h"
#include "pages/JpegDecoder.h"
#include "pages/TiffPage.h"

namespace folvex {

namespace {

class JpegAcquiredPage : public AcquiredPage {
 public:
  // The header is read once here, so any object that is built has a positive size and either 1 or
  // 3 components; otherwise kImagingFileUnreadable is thrown.
  JpegAcquiredPage(std::string bytes, const std::string& path) : bytes_(std::move(bytes)), path_(path) {
    std::string error;
    if (!pages::ReadJpegFacts(bytes_, facts_, error)) ThrowUnreadable(path_, error);
    if (facts_.width <= 0 || facts_.height <= 0) ThrowUnreadable(path_, "the page has no size");
    if (facts_.components != 1 && facts_.components != 3)
      ThrowUnreadable(path_, "only grey and colour JPEG pages are handled");
  }

  int BitsPerPixel() const override { return facts_.components == 1 ? 8 : 24; }
  pages::PageShape Rows() const override { return pages::JpegRows(facts_, 1); }
  pages::Resolution Dpi() const override { return facts_.dpi; }

  std::optional<pages::TiffPage> Compressed() const override { return pages::JpegAsTiffPage(facts_, bytes_); }

  // Decodes at scale 1; a damaged or cut-short stream becomes kImagingFileUnreadable.
  void Decode(const pages::RowSink& sink) const override {
    std::string error;
    if (!pages::DecodeJpeg(bytes_, facts_, 1, sink, error)) ThrowUnreadable(path_, error);
  }

  // ReducedRows and DecodeReduced work out the same scale from the same facts, so the shape they
  // announce matches the rows delivered.
  pages::PageShape ReducedRows(int width, int height) const override {
    return pages::JpegRows(facts_, pages::JpegScaleFor(facts_.width, facts_.height, width, height));
  }

  void DecodeReduced(int width, int height, const pages::RowSink& sink) const override {
    std::string error;
    if (!pages::DecodeJpeg(bytes_, facts_, pages::JpegScaleFor(facts_.width, facts_.height, width, height), sink,
                           error))
      ThrowUnreadable(path_, error);
  }

 private:
  // Every decode and Compressed read the stream again from these bytes, so they are kept for the
  // object's whole life.
  std::string bytes_;
  std::string path_;
  // Filled once by the constructor and only read afterwards.
  pages::JpegFacts facts_;
};

}  // namespace

std::unique_ptr<AcquiredPage> ReadJpegPage(std::string bytes, const std::string& path) {
  return std::make_unique<JpegAcquiredPage>(std::move(bytes), path);
}

}  // namespace folvex
