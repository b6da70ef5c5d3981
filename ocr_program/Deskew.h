#pragma once
// Pages scanned askew: the skew is found before recognition and a straightened copy of
// the pixels is recognised (Tesseract loses most lines of a page a few degrees askew).
// The stored image is never changed: the PDF shows it turned by the same angle, or the
// words are turned back onto it.
#include "ocr_program/PageRaster.h"

namespace folvex::ocr_program {

// The angle in degrees (clockwise) that makes the page's text lines level, up to about
// 10 degrees either way; 0 when the page is level or its skew cannot be told.
double SkewDegrees(Pix* raster);

// A grey copy of the page turned clockwise by degrees about its middle, of the same
// size, what the turn brings in white.
PixPtr Straightened(Pix* raster, double degrees);

}  // namespace folvex::ocr_program
