#pragma once
// What the station asks of the imaging control LEAD1: load the acquired page, say how
// many bits a pixel it has, give a picture of it for the preview, and write it out as a
// TIFF page. A failure throws StationError with one of the imaging codes below.
#include <cstdint>
#include <memory>
#include <string>

#include "ports/PreviewImage.h"

namespace folvex {

// The imaging control's failure codes, each handled its own way by page processing.
enum ImagingError : int32_t {
  kImagingPageDropped = 20144,    // drop the page without a message
  kImagingCountReset = 20002,     // reset the job's page count
  kImagingFileBusy = 20010,       // retry after a pause
  kImagingFileUnreadable = 20014  // retry after a pause
};

// Save format codes: a 1-bit CCITT G4 page, a page at its own depth, a multi-page page
// of more than one bit a pixel.
enum ImagingFormat : int {
  kFormatTiffG4 = 29,
  kFormatTiffOwnDepth = 3,
  kFormatTiffMultiPage = 87,
};

class Imaging {
 public:
  virtual ~Imaging() = default;

  // Forgets the current image (the preview shows nothing until the next load).
  virtual void Reset() = 0;
  // Makes the page in the file the current image.
  virtual void Load(const std::string& path) = 0;
  // Bits per pixel of the current image: 1 for black and white, more for grey or colour.
  virtual int BitsPerPixel() = 0;
  // The current image scaled to fit width x height pixels, for the preview area.
  virtual std::shared_ptr<const PreviewImage> Preview(int width, int height) = 0;
  // Adds the current image as a TIFF page at the end of the file at path (created when
  // missing), with the given format code and bits per pixel.
  virtual void Save(const std::string& path, int format, int bitsPerPixel) = 0;
};

}  // namespace folvex
