#pragma once
// Pages of image files as PDF images. CCITT G4 and JPEG data go in as they are, single-strip
// Deflate data too (its TIFF predictor is PDF's predictor 2); every other page is decoded
// and compressed with Flate, which loses nothing.
#include <string>

#include "jobs/pdf/PdfImage.h"
#include "pages/TiffHandle.h"

namespace folvex {

// The current page of the TIFF file. Throws PdfError when the page cannot be read whole.
PdfImage ReadTiffPageImage(pages::TiffHandle& file);

// A JPEG file (one page), its data unchanged.
PdfImage ReadJpegFileImage(const std::string& path);

}  // namespace folvex
