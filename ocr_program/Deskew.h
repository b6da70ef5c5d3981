#pragma once
// Pages scanned askew: the skew is found before recognition and a straightened copy of
// the pixels is recognised (Tesseract loses most lines of a page a few degrees askew).
// The stored image is never changed: the PDF shows it turned by the same angle, and the
// words lie where recognition found them on the straightened copy.
#include "ocr_program/PageRaster.h"
#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

// The angle in degrees (clockwise) that makes the page's text lines level, up to about
// 10 degrees either way; 0 when the page is level or its skew cannot be told.
double SkewDegrees(Pix* raster);

// A grey copy of the page turned clockwise by degrees about its middle, of the same
// size, what the turn brings in white.
PixPtr Straightened(Pix* raster, double degrees);

// The words read on the straightened copy of a page placed back onto the page as
// scanned (turned by degrees): each word's middle turned back, the word level and on a
// line of its own, so that a reader finds every word whole where the scan shows it.
PageText WordsAsScanned(const PageText& straight, double degrees, int width, int height);

}  // namespace folvex::ocr_program
