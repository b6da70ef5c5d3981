#pragma once
// Blank pages, left out of the document when the station's settings ask for it
// (RemoveBlankPages=1 in [OcrProgram] of Setup.ini; the service's --remove-blank-pages).
// A page is blank only when both hold: almost no ink once its edge (the sheet's shadow)
// and specks of dust are left aside, and no word recognised on it. A page with one short
// line, a signature, a stamp or a small note is kept.
#include "ocr_program/PageRaster.h"
#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

bool IsBlankPage(Pix* raster, const PageText& text);

// True when Setup.ini asks for blank pages to be left out: RemoveBlankPages=1 in
// [OcrProgram], read as the station reads Setup.ini (the person's file first, then the
// administrator's beside the program).
bool RemoveBlankPagesSetting();

}  // namespace folvex::ocr_program
