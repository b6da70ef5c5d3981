#pragma once
// Trimming a scanned page as the job ticket asks, before it is recognised: "AutoTrimON"
// (Trim Legal to 11 inch) keeps the top 11 inches of a taller page; "TrimToSizeON"
// (Trim to Size) cuts away the dark scanner backing around the sheet. Nothing of the
// cut part stays: neither its image rows nor its words. The kept pixels are the scan's:
// a black-and-white page is cut bit for bit (its Group 4 data coded again), a JPEG page
// losslessly, its kept blocks untouched.
#include <optional>
#include <string>

#include "pdf/PdfImage.h"
#include "ocr_program/JpegCrop.h"
#include "ocr_program/PageRaster.h"

namespace folvex::ocr_program {

enum class Trimming { kNone, kLegalToLetter, kToSheet };

// The ticket's trimming word as a trimming: none for "AutoTrimOFF" and any other.
Trimming TrimmingOf(const std::string& ticketWord);

// The part of the page (its raster as read for recognition) to keep; none when the
// page stays whole.
std::optional<PixelBox> TrimBox(Trimming trimming, Pix* raster);

// Cuts the page's image and raster to the box (for a JPEG image its left and top go out
// to the nearest MCU edge, so that a few pixels of the cut part may stay). A page whose
// image is neither Group 4 nor JPEG stays whole. Throws std::runtime_error when the
// image cannot be cut.
void TrimPage(const PixelBox& box, pdf::PdfImage& image, PixPtr& raster);

}  // namespace folvex::ocr_program
