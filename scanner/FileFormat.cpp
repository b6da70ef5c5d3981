// The format of the page files the scanner writes: TIFF wherever the source offers it.
#include "diagnostics/Reported.h"
#include "scanner/ScannerSelection.h"
#include "scanner/ScannerSettings.h"
#include "scanner/ScannerState.h"
#include "scanner/TwainPort.h"
#include "window/frmScanner.h"

namespace folvex {

void scanner::GetFileFormat(frmScanner& w) {
  diagnostics::RunReported("GetFileFormat", [&](diagnostics::Step& step) {
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();

    step(2);
    // A source without a file format capability gets BMP.
    if (twain.TWAIN_IsCapAvailable(ICAP_IMAGEFILEFORMAT) == 0) {
      w.scannerState.sFileFormat = "BMP";
    } else {
      step(3);
      const CapContainer formats = twain.TWAIN_Get(ICAP_IMAGEFILEFORMAT);
      const int first = CONTAINER_IntValue(formats, 0);
      // A first listed value of TIFF is taken as already in effect, so no set call is made.
      if (first == TWFF_TIFF) {
        w.scannerState.sFileFormat = "TIF";
      } else if (CONTAINER_ContainsValue(formats, TWFF_TIFF)) {
        // If the source refuses TIFF, sFileFormat keeps whatever it held before; an empty value
        // becomes BMP below.
        if (twain.TWAIN_SetSaveFormat(TWFF_TIFF) != 0) w.scannerState.sFileFormat = "TIF";
      } else if (first == TWFF_BMP) {
        w.scannerState.sFileFormat = "BMP";
      } else if (first == TWFF_JFIF) {
        w.scannerState.sFileFormat = "JPG";
      }
    }

    step(4);
    // Also covers a first format other than TIFF, BMP or JFIF.
    if (w.scannerState.sFileFormat.empty()) w.scannerState.sFileFormat = "BMP";
  });
}

}  // namespace folvex
