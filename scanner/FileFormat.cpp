// The format of the page files the scanner writes: TIFF wherever the source offers it.
#include "diagnostics/Reported.h"
#include "scanner/ScannerSelection.h"
#include "scanner/TwainPort.h"
#include "window/frmScanner.h"

namespace folvex {

void frmScanner::GetFileFormat() {
  diagnostics::RunReported("GetFileFormat", [&](diagnostics::Step& step) {
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();

    step(2);
    if (twain.TWAIN_IsCapAvailable(ICAP_IMAGEFILEFORMAT) == 0) {
      sFileFormat = "BMP";
    } else {
      step(3);
      const CapContainer formats = twain.TWAIN_Get(ICAP_IMAGEFILEFORMAT);
      const int first = CONTAINER_IntValue(formats, 0);
      if (first == TWFF_TIFF) {
        sFileFormat = "TIF";
      } else if (CONTAINER_ContainsValue(formats, TWFF_TIFF)) {
        if (twain.TWAIN_SetSaveFormat(TWFF_TIFF) != 0) sFileFormat = "TIF";
      } else if (first == TWFF_BMP) {
        sFileFormat = "BMP";
      } else if (first == TWFF_JFIF) {
        sFileFormat = "JPG";
      }
    }

    step(4);
    if (sFileFormat.empty()) sFileFormat = "BMP";
  });
}

}  // namespace folvex
