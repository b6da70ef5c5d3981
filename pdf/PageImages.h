#pragma once
// Pages of image files as PDF images. CCITT G4 and JPEG data go in as they are, single-strip
// Deflate data too (its TIFF predictor is PDF's predictor 2); every other page is decoded
// and compressed with Flate, which loses nothing.
#include <string>

#include "pdf/PdfImage.h"
#include "pages/TiffHandle.h"

namespace folvex::pdf {

// Who decodes Group 4 data that goes into the PDF as stored, to check it: the reader
// before it returns, or its caller (on another thread, through a handle of its own, with
// CheckTiffPageDecodes) before the PDF is put in place; or no one, for a job's pages that
// this station's own encoder wrote after page processing had decoded what the scanner
// gave (their sizes and places in the file are still checked).
enum class DecodeCheck { kNow, kByCaller, kWrittenHere };

// Pages whose image data the reader has decoded so far in this process, to check it or to
// compress it again: benchmarks show with it that a close decodes none.
long PagesDecodedSoFar();

// The current page of the TIFF file. Throws PdfError when the page cannot be read whole.
// With DecodeCheck::kByCaller, *checkLeft tells whether the page's data still needs the
// check.
PdfImage ReadTiffPageImage(pages::TiffHandle& file, DecodeCheck check = DecodeCheck::kNow, bool* checkLeft = nullptr);

// The decode check of the current page that ReadTiffPageImage leaves to its caller.
// Throws PdfError when the data does not decode to the page.
void CheckTiffPageDecodes(pages::TiffHandle& file);

// A JPEG file (one page), its data unchanged.
PdfImage ReadJpegFileImage(const std::string& path);

}  // namespace folvex::pdf
