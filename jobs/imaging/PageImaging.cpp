#include "jobs/imaging/PageImaging.h"

#include "base/StationError.h"
#include "jobs/imaging/PreviewScaler.h"
#include "pages/PageError.h"
#include "pages/TiffStripEncoder.h"

namespace folvex {

namespace {

// Encodes the rows of a page whose own data cannot be carried over into a page for the
// page file: Group 4 at one bit a pixel, Deflate (lossless) for grey and colour.
class PageFileEncoder {
 public:
  // path names the page in messages.
  PageFileEncoder(const pages::PageShape& shape, const pages::Resolution& dpi, const std::string& path) : path_(path) {
    try {
      encoder_.emplace(shape, dpi);
    } catch (const pages::PageError& e) {
      failure_ = e.what();
    }
  }
  void AddRow(const uint8_t* row) {
    if (!encoder_ || !failure_.empty()) return;
    try {
      encoder_->Row(row);
    } catch (const pages::PageError& e) {
      failure_ = e.what();
    }
  }
  // The encoded page. Throws when the encoder failed on the way.
  pages::TiffPage Finish() {
    std::string bytes;
    if (failure_.empty()) {
      try {
        bytes = encoder_->Finish();
      } catch (const pages::PageError& e) {
        failure_ = e.what();
      }
    }
    if (!failure_.empty())
      throw base::StationError(base::kErrInternal, "The page from " + path_ + " could not be encoded: " + failure_);
    std::optional<pages::TiffPage> page = ReadTiffPage(bytes, path_)->Compressed();
    if (!page)
      throw base::StationError(base::kErrInternal,
                               "The page from " + path_ + " was encoded in a form that cannot be copied");
    return std::move(*page);
  }

 private:
  std::string path_;
  std::optional<pages::MemoryTiffEncoder> encoder_;
  std::string failure_;
};

}  // namespace

void PageImaging::Reset() {
  page_.reset();
  loadedFrom_.clear();
  preview_.reset();
  written_.reset();
}

void PageImaging::Load(const std::string& path) {
  Reset();
  page_ = ReadAcquiredPage(path);
  loadedFrom_ = path;
}

const AcquiredPage& PageImaging::Current() const {
  if (!page_) throw base::StationError(base::kErrInternal, "No page is loaded in the imaging control.");
  return *page_;
}

int PageImaging::BitsPerPixel() { return Current().BitsPerPixel(); }

std::shared_ptr<const PreviewImage> PageImaging::Preview(int width, int height) {
  const AcquiredPage& page = Current();
  if (preview_ && previewWidth_ == width && previewHeight_ == height) return preview_;

  if (!written_) written_ = page.Compressed();
  std::shared_ptr<const PreviewImage> preview;
  if (written_) {
    // The page file gets the page's own data: the preview needs only a decode, at a
    // reduced size where the format allows it.
    PreviewScaler scaler(page.ReducedRows(width, height), width, height);
    page.DecodeReduced(width, height, [&](const uint8_t* row) { scaler.AddRow(row); });
    preview = scaler.Finish();
  } else {
    // The page must be encoded for its page file anyway: one decode feeds both.
    const pages::PageShape shape = page.Rows();
    PreviewScaler scaler(shape, width, height);
    PageFileEncoder encoder(shape, page.Dpi(), loadedFrom_);
    page.Decode([&](const uint8_t* row) {
      scaler.AddRow(row);
      encoder.AddRow(row);
    });
    written_ = encoder.Finish();
    preview = scaler.Finish();
  }
  preview_ = preview;
  previewWidth_ = width;
  previewHeight_ = height;
  return preview_;
}

const pages::TiffPage& PageImaging::Written() {
  if (!written_) {
    const AcquiredPage& page = Current();
    if (std::optional<pages::TiffPage> compressed = page.Compressed()) {
      written_ = std::move(compressed);
    } else {
      PageFileEncoder encoder(page.Rows(), page.Dpi(), loadedFrom_);
      page.Decode([&](const uint8_t* row) { encoder.AddRow(row); });
      written_ = encoder.Finish();
    }
  }
  return *written_;
}

void PageImaging::Save(const std::string& path, int format, int bitsPerPixel) {
  const AcquiredPage& page = Current();
  switch (format) {
    case kFormatTiffG4:
      if (bitsPerPixel != 1 || page.BitsPerPixel() != 1)
        throw base::StationError(base::kErrInternal, "A Group 4 page needs a black-and-white image.");
      break;
    case kFormatTiffOwnDepth:
    case kFormatTiffMultiPage:
      // Grey and colour pages keep their own depth, whatever depth was asked for.
      break;
    default:
      throw base::StationError(base::kErrInternal, "Unknown save format " + std::to_string(format) + ".");
  }
  const pages::TiffPage& written = Written();
  try {
    appender_.Append(path, written);
  } catch (const pages::PageError& e) {
    // The page file cannot be opened, written, or take another page.
    throw base::StationError(kImagingFileBusy, e.what());
  }
}

}  // namespace folvex
