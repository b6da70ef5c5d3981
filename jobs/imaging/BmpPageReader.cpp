// The BMP reader. A BMP page holds no compressed data, so it is always encoded for a
// page file.
#include "jobs/imaging/AcquiredPage.h"
#include "jobs/imaging/ImagingFailures.h"
#include "pages/BmpReader.h"
#include "pages/PageError.h"

namespace folvex {

namespace {

class BmpAcquiredPage : public AcquiredPage {
 public:
  BmpAcquiredPage(pages::BmpReader page) : page_(std::move(page)) {}

  int BitsPerPixel() const override { return page_.BitsPerPixel(); }
  pages::PageShape Rows() const override { return page_.Rows(); }
  pages::Resolution Dpi() const override { return page_.Dpi(); }
  std::optional<pages::TiffPage> Compressed() const override { return std::nullopt; }
  void Decode(const pages::RowSink& sink) const override { page_.Decode(sink); }

 private:
  pages::BmpReader page_;
};

}  // namespace

std::unique_ptr<AcquiredPage> ReadBmpPage(std::string bytes, const std::string& path) {
  try {
    return std::make_unique<BmpAcquiredPage>(pages::BmpReader(std::move(bytes)));
  } catch (const pages::PageError& e) {
    ThrowUnreadable(path, e.what());
  }
}

}  // namespace folvex
