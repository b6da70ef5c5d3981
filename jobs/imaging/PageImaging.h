#pragma once
// The imaging control LEAD1 on libtiff and libjpeg. Loading reads the acquisition file
// and its header; the preview and the page file are made from it with at most one
// full-size decode of the page: a page whose compressed data can be carried over (a
// Group 4, JPEG, Deflate, LZW or PackBits page of one strip) is copied as it is, a JPEG
// page is shrunk while it is decoded for the preview, and only a page that must be
// encoded (BMP, uncompressed, several strips) is decoded in full, once, for both.
//
// Pages keep their kind: black and white becomes CCITT Group 4, grey stays grey and
// colour stays colour (the imaging control's 8-bit save of colour pages is not copied).
// A page is always added at the end of its file; the pages before it are never rewritten.
#include <memory>
#include <optional>

#include "jobs/imaging/AcquiredPage.h"
#include "pages/TiffAppender.h"
#include "ports/Imaging.h"

namespace folvex {

class PageImaging : public Imaging {
 public:
  void Reset() override;
  void Load(const std::string& path) override;
  int BitsPerPixel() override;
  std::shared_ptr<const PreviewImage> Preview(int width, int height) override;
  void Save(const std::string& path, int format, int bitsPerPixel) override;

 private:
  const AcquiredPage& Current() const;
  // The page as it goes into a page file, encoded now if it must be.
  const pages::TiffPage& Written();

  std::unique_ptr<AcquiredPage> page_;
  std::string loadedFrom_;
  std::shared_ptr<const PreviewImage> preview_;
  int previewWidth_ = 0;
  int previewHeight_ = 0;
  std::optional<pages::TiffPage> written_;
  pages::TiffAppender appender_;
};

}  // namespace folvex
