#pragma once
// A page read from an acquisition file (TIFF, BMP or JPEG): what it is, its data as a
// TIFF page when that data can be carried over as it is, and its rows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "jobs/imaging/TiffPage.h"

namespace folvex {

// Rows as the back end passes them around: 1 bit a pixel (leftmost pixel in the high
// bit, 1 = black), 8-bit grey (0 = black) or 24-bit red, green, blue.
struct RowShape {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  size_t BytesPerRow() const { return (static_cast<size_t>(width) * bitsPerPixel + 7) / 8; }
};
// Called once for each row, top row first. It must not throw.
using RowSink = std::function<void(const uint8_t* row)>;

// A resolution as TIFF states it: unit 1 none, 2 inch, 3 centimetre.
struct Resolution {
  double x = 0;
  double y = 0;
  uint16_t unit = 2;
  bool Known() const { return x > 0 && y > 0; }
};

class AcquiredPage {
 public:
  virtual ~AcquiredPage() = default;

  // Bits per pixel as the file holds them: 1 black and white, 8 grey (or a palette),
  // 24 colour.
  virtual int BitsPerPixel() const = 0;
  // The shape of the rows that Decode gives.
  virtual RowShape Rows() const = 0;
  virtual Resolution Dpi() const = 0;
  // The file's own compressed data as a TIFF page, when it can go into a page file
  // unchanged (Group 4 at one bit a pixel); nothing otherwise.
  virtual std::optional<TiffPage> Compressed() const = 0;
  // Decodes the page at full size. Throws the imaging back end's errors.
  virtual void Decode(const RowSink& sink) const = 0;
  // Decodes at a size no smaller than width x height where the format makes that
  // cheap (JPEG), else at full size; ReducedRows tells the shape of those rows.
  virtual RowShape ReducedRows(int width, int height) const;
  virtual void DecodeReduced(int width, int height, const RowSink& sink) const;
};

// Reads the acquisition file at path, in whichever of the three formats it holds.
// Throws the imaging back end's errors (ImagingFailures.h).
std::unique_ptr<AcquiredPage> ReadAcquiredPage(const std::string& path);

// The readers of each format, over the file's bytes; path names the file in messages.
std::unique_ptr<AcquiredPage> ReadTiffPage(std::string bytes, const std::string& path);
std::unique_ptr<AcquiredPage> ReadBmpPage(std::string bytes, const std::string& path);
std::unique_ptr<AcquiredPage> ReadJpegPage(std::string bytes, const std::string& path);

}  // namespace folvex
