#pragma once
// The invisible text layer of a page: each recognised word drawn in text render mode 3
// (neither filled nor stroked) on its own baseline, stretched to the word's box, each
// followed by a space, in the order recognition read them, so that a PDF reader
// finds, selects and copies the words where they stand and extracts them in reading
// order.
#include <string>

#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

// The page as stored: its size in pixels and its resolution.
struct StoredPage {
  int width = 0;
  int height = 0;
  double xDpi = 72;
  double yDpi = 72;
  // The words were read on a copy of the page turned clockwise by this many degrees
  // about its middle (a page scanned askew, straightened): they are turned back onto it.
  double skew = 0;
};

// Content-stream operators for the words (boxes in pixels of the upright page, which is
// the stored page turned text.quarterTurns times clockwise), in the stored page's own
// space (points, origin at its lower left). The text uses the font resource /F, the
// glyphless font of pdf/GlyphlessFont.h. Empty when there are no words.
std::string TextLayerContent(const PageText& text, const StoredPage& page);

// The PDF rotation (clockwise degrees) that shows the stored page upright.
int UprightRotation(int quarterTurns);

// UTF-8 text as the glyphless font's codes: each character's code point in two bytes,
// high byte first; a character beyond U+FFFF and a byte that starts no valid character
// become U+FFFD.
std::string GlyphlessCodes(const std::string& utf8);

}  // namespace folvex::ocr_program
