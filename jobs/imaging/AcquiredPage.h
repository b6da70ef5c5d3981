#pragma once
// A page read from an acquisition file (TIFF, BMP or JPEG): what it is, its data as a
// TIFF page when that data can be carried over as it is, and its rows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pages/PageLayout.h"
#include "pages/TiffPage.h"

namespace folvex {

// Rows as the back end passes them around are pages::PageShape rows (PageLayout.h),
// handed to a pages::RowSink.
class AcquiredPage {
 public:
  virtual ~AcquiredPage() = default;

  // Bits per pixel as the file holds them: 1 black and white, 8 grey (or a palette),
  // 24 colour.
  virtual int BitsPerPixel() const = 0;
  // The shape of the rows that Decode gives.
  virtual pages::PageShape Rows() const = 0;
  virtual pages::Resolution Dpi() const = 0;
  // The file's own compressed data as a TIFF page, when it can go into a page file
  // unchanged (Group 4 at one bit a pixel); nothing otherwise.
  virtual std::optional<pages::TiffPage> Compressed() const = 0;
  // Decodes the page at full size. Throws the imaging back end's errors.
  virtual void Decode(const pages::RowSink& sink) const = 0;
  // Decodes at a size no smaller than width x height where the format makes that
  // cheap (JPEG), else at full size; ReducedRows tells the shape of those rows.
  virtual pages::PageShape ReducedRows(int width, int height) const;
  virtual void DecodeReduced(int width, int height, const pages::RowSink& sink) const;
};

// Reads the acquisition file at path, in whichever of the three formats it holds.
// Throws the imaging back end's errors (ImagingFailures.h).
std::unique_ptr<AcquiredPage> ReadAcquiredPage(const std::string& path);

// The readers of each format, over the file's bytes; path names the file in messages.
std::unique_ptr<AcquiredPage> ReadTiffPage(std::string bytes, const std::string& path);
std::unique_ptr<AcquiredPage> ReadBmpPage(std::string bytes, const std::string& path);
std::unique_ptr<AcquiredPage> ReadJpegPage(std::string bytes, const std::string& path);

}  // namespace folvex
