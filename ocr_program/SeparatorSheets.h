#pragma once
// Separator sheets: the sheets an office lays between the documents of one stack in the
// feeder, printed with "END OF SCAN JOB" (by the station's "Print Separator Page" or by
// any other printer, in any size or font, anywhere on the sheet). A job is cut into
// documents at them; they are in no document.
#include "ocr_program/PageRaster.h"
#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

// True when the page reads as a separator sheet: the phrase once or more, each time on
// lines of its own, and hardly any other word. A page that quotes the phrase inside a
// sentence is no separator.
bool IsSeparatorSheet(const PageText& text);

// True when a page read as text may still be a separator sheet read at the wrong turn:
// it holds few words. Orientation detection gives up on such pages and leaves them as
// scanned, so an upside-down sheet reads as a few garbage words.
bool MayBeSeparatorSheet(const PageText& text);

// The reading of a page that may be a separator sheet: the page is read at the other
// quarter turns (upside down first), and the first reading that is a separator sheet is
// taken; when none is, the page's own reading stays.
PageText SeparatorReading(Recogniser& recogniser, Pix* page, PageText asRead);

}  // namespace folvex::ocr_program
