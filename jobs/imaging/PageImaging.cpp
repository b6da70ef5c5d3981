#include "jobs/imaging/PageImaging.h"

#include "diagnostics/StationError.h"
#include "jobs/imaging/PageEncoder.h"
#include "jobs/imaging/PreviewScaler.h"

namespace folvex {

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
  if (!page_) throw StationError(kErrInternal, "No page is loaded in the imaging control.");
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
    const RowShape shape = page.Rows();
    PreviewScaler scaler(shape, width, height);
    PageEncoder encoder(shape, page.Dpi(), loadedFrom_);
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

const TiffPage& PageImaging::Written() {
  if (!written_) {
    const AcquiredPage& page = Current();
    if (std::optional<TiffPage> compressed = page.Compressed()) {
      written_ = std::move(compressed);
    } else {
      PageEncoder encoder(page.Rows(), page.Dpi(), loadedFrom_);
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
        throw StationError(kErrInternal, "A Group 4 page needs a black-and-white image.");
      break;
    case kFormatTiffOwnDepth:
    case kFormatTiffMultiPage:
      // Grey and colour pages keep their own depth, whatever depth was asked for.
      break;
    default:
      throw StationError(kErrInternal, "Unknown save format " + std::to_string(format) + ".");
  }
  appender_.Append(path, Written());
}

}  // namespace folvex
