#pragma once
// The invisible text layer of a page: each recognised word drawn in text render mode 3
// (neither filled nor stroked) over the place where the image shows it, stretched to the
// word's box, so that a PDF reader finds, selects and copies the words where they stand.
#include <string>

#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

// The page as stored: its size in pixels and its resolution.
struct StoredPage {
  int width = 0;
  int height = 0;
  double xDpi = 72;
  double yDpi = 72;
};

// Content-stream operators for the words (boxes in pixels of the upright page, which is
// the stored page turned text.quarterTurns times clockwise), in the stored page's own
// space (points, origin at its lower left). The text uses the font resource /F, every
// glyph 500 units wide. Empty when there are no words.
std::string TextLayerContent(const PageText& text, const StoredPage& page);

// The PDF rotation (clockwise degrees) that shows the stored page upright.
int UprightRotation(int quarterTurns);

// UTF-8 text in the Windows-1252 code (WinAnsiEncoding); a character it lacks becomes "?".
std::string WinAnsiText(const std::string& utf8);

}  // namespace folvex::ocr_program
